#!/usr/bin/env node
// FixedGL's feature scenes drawn in headless Chromium (WebGL 2) against the native pictures of the same
// scenes (the feature test run with VELLUM_FIXEDGL_PICTURES=DIR writes them: the fixed-function picture,
// the native FixedGL one and their difference, side by side).
//   node tests/web/fixedgl/compare-scenes.mjs --site DIR --native DIR [--out DIR] [--scene NAME]...
// --site holds scenes.html with its .js and .wasm; --out gets, per scene, the fixed-function picture, the
// browser's and their difference magnified eight times. Without --scene, every scene of --native. Exits 1
// when a scene is out of the show's tolerance against the fixed-function picture.
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { openPage, screenshot, serveFolder, startBrowser, waitDone } from '../harness.mjs';
import { comparePictures, readPng, withinTolerance, writePng } from '../png.mjs';

const options = { scenes: [] };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  const value = argv[i + 1];
  if (value === undefined) throw new Error(`${argv[i]} needs a value`);
  if (argv[i] === '--site') options.site = value;
  else if (argv[i] === '--native') options.native = value;
  else if (argv[i] === '--out') options.out = value;
  else if (argv[i] === '--scene') options.scenes.push(value);
  else throw new Error(`unknown argument ${argv[i]}`);
}
if (!options.site || !options.native) throw new Error('--site and --native are needed');
if (!options.scenes.length)
  options.scenes = readdirSync(options.native).filter((f) => f.endsWith('.png')).map((f) => f.slice(0, -4)).sort();
const out = options.out || join(options.site, 'compared');
mkdirSync(out, { recursive: true });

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

const watchdog = setTimeout(() => {
  process.stderr.write('compare-scenes: no result after 10 minutes, giving up\n');
  process.exit(2);
}, 600000);
const server = await serveFolder(options.site);
const browser = await startBrowser();
let failed = 0;
const row = (...cells) => cells.map((c, i) => String(c).padEnd(i ? 26 : 22)).join('') + '\n';
process.stdout.write(row('scene', 'vs fixed-function', 'vs native FixedGL') +
  row('', 'mean   far %    largest', 'mean   far %    largest'));
try {
  for (const scene of options.scenes) {
    const record = await openPage(browser.context, `${server.url}scenes.html?scene=${scene}`);
    const shot = join(out, `${scene}.browser.png`);
    let cells;
    try {
      await waitDone(record, 30000);
      await screenshot(record, shot, '#canvas');
      const native = readPng(join(options.native, `${scene}.png`)), browserPicture = readPng(shot);
      const plain = comparePictures(native, browserPicture, 0);
      const layer = comparePictures(native, browserPicture, browserPicture.width);
      sideBySide(join(out, `${scene}.png`), native, browserPicture);
      const cell = (d) => `${d.mean.toFixed(3)}  ${(100 * d.far).toFixed(3).padStart(6)}  ${String(d.largest).padStart(4)}`;
      const ok = withinTolerance(plain);
      if (!ok) ++failed;
      cells = [cell(plain) + (ok ? '' : '  OUT'), cell(layer)];
    } catch (error) {
      ++failed;
      cells = [`failed: ${error.message}`, ''];
    }
    process.stdout.write(row(scene, ...cells));
    await record.page.close();
  }
} finally {
  clearTimeout(watchdog);
  await browser.close();
  await server.close();
}
process.stdout.write(`${options.scenes.length - failed} passed, ${failed} failed\n`);
process.exit(failed ? 1 : 0);
