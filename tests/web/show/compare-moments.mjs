#!/usr/bin/env node
// The show's page in deterministic mode (vellum.html?time=T) in headless Chromium against the native
// capture tool's pictures of the same times (vellum_capture --time T, run here on the Linux build).
//   node tests/web/show/compare-moments.mjs --site DIR --capture VELLUM_CAPTURE --out DIR --time T...
// --site holds vellum.html with its .js, .wasm and .data; --out gets, per time, the native picture, the
// browser's and their difference magnified eight times side by side. Prints a table (mean difference in
// 1/255, share of pixels more than 16/255 off, how long the page took) and exits 1 when a time is out of
// the tolerance (mean at most 2/255, at most 1 % of pixels far off).
import { spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { openPage, screenshot, serveFolder, startBrowser, waitDone } from '../harness.mjs';
import { comparePictures, readPng, withinTolerance, writePng } from '../png.mjs';

const options = { times: [] };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  const value = argv[i + 1];
  if (value === undefined) throw new Error(`${argv[i]} needs a value`);
  if (argv[i] === '--site') options.site = value;
  else if (argv[i] === '--capture') options.capture = resolve(value);
  else if (argv[i] === '--out') options.out = resolve(value);
  else if (argv[i] === '--time') options.times.push(value);
  else throw new Error(`unknown argument ${argv[i]}`);
}
if (!options.site || !options.capture || !options.out || !options.times.length)
  throw new Error('--site, --capture, --out and at least one --time are needed');
const nativeDir = join(options.out, 'native');
mkdirSync(nativeDir, { recursive: true });

const watchdog = setTimeout(() => {
  process.stderr.write('compare-moments: no result after 10 minutes, giving up\n');
  process.exit(2);
}, 600000);

// The native pictures, numbered in the order of the times, from the capture tool in its run folder.
const captured = spawnSync(options.capture, [...options.times.flatMap((t) => ['--time', t]), '--out', nativeDir], {
  cwd: dirname(options.capture), encoding: 'utf8', timeout: 300000,
  env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' },
});
if (captured.status !== 0) {
  process.stderr.write(`compare-moments: the native capture failed (${captured.error || captured.status}):\n` +
    `${captured.stderr}\n`);
  process.exit(1);
}

function sideBySide(file, native, browser) {
  const w = browser.width, h = browser.height, rgb = Buffer.alloc(w * 3 * h * 3);
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x)
      for (let c = 0; c < 3; ++c) {
        const a = native.rgba[(y * native.width + x) * 4 + c], b = browser.rgba[(y * w + x) * 4 + c];
        const row = y * w * 9;
        rgb[row + x * 3 + c] = a;
        rgb[row + (w + x) * 3 + c] = b;
        rgb[row + (2 * w + x) * 3 + c] = Math.min(255, Math.abs(a - b) * 8);
      }
  writePng(file, w * 3, h, rgb);
}

const server = await serveFolder(options.site);
const browser = await startBrowser();
let failed = 0;
const row = (...cells) => cells.map((c, i) => String(c).padEnd(i ? 12 : 8)).join('') + '\n';
process.stdout.write(row('time', 'mean/255', 'far %', 'largest', 'page ms'));
try {
  for (const [n, time] of options.times.entries()) {
    const record = await openPage(browser.context, `${server.url}vellum.html?time=${time}`);
    const number = String(n).padStart(6, '0');
    const shot = join(options.out, `${time}.browser.png`);
    let cells;
    try {
      const ms = await waitDone(record, 120000);
      await screenshot(record, shot, '#canvas');
      const native = readPng(join(nativeDir, `${number}.png`)), page = readPng(shot);
      if (native.width !== page.width || native.height !== page.height)
        throw new Error(`the page's canvas is ${page.width} x ${page.height}, the native ${native.width} x ${native.height}`);
      const d = comparePictures(native, page, 0);
      sideBySide(join(options.out, `${time}.png`), native, page);
      const ok = withinTolerance(d);
      if (!ok) ++failed;
      cells = [d.mean.toFixed(3), (100 * d.far).toFixed(3), d.largest, ms + (ok ? '' : '  OUT')];
    } catch (error) {
      ++failed;
      cells = [`failed: ${error.message}`];
    }
    process.stdout.write(row(time, ...cells));
    await record.page.close();
  }
} finally {
  clearTimeout(watchdog);
  await browser.close();
  await server.close();
}
process.stdout.write(`${options.times.length - failed} passed, ${failed} failed\n`);
process.exit(failed ? 1 : 0);
