#!/usr/bin/env node
// Runs one page of a browser build in headless Chromium, for CTest and by hand:
//   node tests/web/run-page.mjs --dir BUILD_DIR --page 'vellum.html?time=1500' [--screenshot out.png]
//        [--selector canvas] [--eval EXPRESSION]... [--timeout SECONDS] [--log]
// Prints a JSON line { doneMs, values } and exits 0 once the page marked itself done; 1 when it failed
// (its error text on stderr), 2 when it was not done in time.
import { runPage } from './harness.mjs';

function parse(argv) {
  const options = { evaluate: [], timeoutMs: 60000, log: false };
  for (let i = 0; i < argv.length; ++i) {
    const next = () => {
      if (i + 1 >= argv.length) throw new Error(`${argv[i]} needs a value`);
      return argv[++i];
    };
    switch (argv[i]) {
      case '--dir': options.dir = next(); break;
      case '--page': options.page = next(); break;
      case '--screenshot': options.screenshotFile = next(); break;
      case '--selector': options.selector = next(); break;
      case '--eval': options.evaluate.push(next()); break;
      case '--timeout': options.timeoutMs = 1000 * Number(next()); break;
      case '--log': options.log = true; break;
      default: throw new Error(`unknown argument ${argv[i]}`);
    }
  }
  if (!options.dir || !options.page) throw new Error('--dir and --page are needed');
  if (!(options.timeoutMs > 0)) throw new Error('--timeout needs a positive number of seconds');
  return options;
}

let options;
try {
  options = parse(process.argv.slice(2));
} catch (error) {
  process.stderr.write(`run-page: ${error.message}\n`);
  process.exit(1);
}
try {
  const { doneMs, values } = await runPage(options);
  process.stdout.write(JSON.stringify({ page: options.page, doneMs, values }) + '\n');
} catch (error) {
  process.stderr.write(`run-page: ${options.page}: ${error.message}\n`);
  process.exit(/not done after/.test(error.message) ? 2 : 1);
}
