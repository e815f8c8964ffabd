// What the page-against-native comparisons share: their `--name value` arguments, a watchdog, the picture of
// a difference, and the run over the pages that prints a row per page and exits 1 when one is out.
import { join } from 'node:path';
import { openPage, screenshot, serveFolder, startBrowser, waitDone } from './harness.mjs';
import { readPng, writePng } from './png.mjs';

// Hands each `--name value` pair to takers[name]; throws on an unknown name or a name without a value.
export function readArguments(argv, takers) {
  for (let i = 0; i < argv.length; i += 2) {
    const value = argv[i + 1];
    if (value === undefined) throw new Error(`${argv[i]} needs a value`);
    const take = takers[argv[i]];
    if (!take) throw new Error(`unknown argument ${argv[i]}`);
    take(value);
  }
}

// Ends the process (exit 2) when no result came within 10 minutes; comparePages clears it.
export function startWatchdog(program) {
  return setTimeout(() => {
    process.stderr.write(`${program}: no result after 10 minutes, giving up\n`);
    process.exit(2);
  }, 600000);
}

// The native picture, the browser's and their difference magnified eight times, side by side.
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

// Serves `site` and, for each of `items` (with its number n), opens page(item), waits up to `waitMs` for it
// to be done and takes its canvas into `out` (item.browser.png). check(native, browser, ms) compares it with
// the picture at nativeFile(item, n) and returns { cells, ok } (a throw fails the item); the three pictures
// side by side go to item.png. Prints `header` (rows of cells) and a row per item in columns of `widths`
// (the first, the others), then the count; exits 0 when every item is ok, 1 otherwise.
export async function comparePages({ site, out, items, page, waitMs, nativeFile, check, header, widths, watchdog }) {
  const server = await serveFolder(site);
  const browser = await startBrowser();
  let failed = 0;
  const row = (...cells) => cells.map((c, i) => String(c).padEnd(i ? widths[1] : widths[0])).join('') + '\n';
  process.stdout.write(header.map((cells) => row(...cells)).join(''));
  try {
    for (const [n, item] of items.entries()) {
      const record = await openPage(browser.context, `${server.url}${page(item)}`);
      const shot = join(out, `${item}.browser.png`);
      let cells;
      try {
        const ms = await waitDone(record, waitMs);
        await screenshot(record, shot, '#canvas');
        const native = readPng(nativeFile(item, n)), picture = readPng(shot);
        const result = check(native, picture, ms);
        sideBySide(join(out, `${item}.png`), native, picture);
        if (!result.ok) ++failed;
        cells = result.cells;
      } catch (error) {
        ++failed;
        cells = [`failed: ${error.message}`];
      }
      process.stdout.write(row(item, ...cells));
      await record.page.close();
    }
  } finally {
    clearTimeout(watchdog);
    await browser.close();
    await server.close();
  }
  process.stdout.write(`${items.length - failed} passed, ${failed} failed\n`);
  process.exit(failed ? 1 : 0);
}
