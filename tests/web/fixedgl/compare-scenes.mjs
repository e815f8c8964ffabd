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
import { comparePages, readArguments, startWatchdog } from '../compare.mjs';
import { comparePictures, withinTolerance } from '../png.mjs';

const options = { scenes: [] };
readArguments(process.argv.slice(2), {
  '--site': (value) => (options.site = value),
  '--native': (value) => (options.native = value),
  '--out': (value) => (options.out = value),
  '--scene': (value) => options.scenes.push(value),
});
if (!options.site || !options.native) throw new Error('--site and --native are needed');
if (!options.scenes.length)
  options.scenes = readdirSync(options.native).filter((f) => f.endsWith('.png')).map((f) => f.slice(0, -4)).sort();
const out = options.out || join(options.site, 'compared');
mkdirSync(out, { recursive: true });
const watchdog = startWatchdog('compare-scenes');

const cell = (d) => `${d.mean.toFixed(3)}  ${(100 * d.far).toFixed(3).padStart(6)}  ${String(d.largest).padStart(4)}`;
await comparePages({
  site: options.site, out, items: options.scenes, page: (scene) => `scenes.html?scene=${scene}`, waitMs: 30000,
  nativeFile: (scene) => join(options.native, `${scene}.png`),
  check: (native, browser) => {
    const plain = comparePictures(native, browser, 0);
    const layer = comparePictures(native, browser, browser.width);
    const ok = withinTolerance(plain);
    return { ok, cells: [cell(plain) + (ok ? '' : '  OUT'), cell(layer)] };
  },
  header: [['scene', 'vs fixed-function', 'vs native FixedGL'], ['', 'mean   far %    largest', 'mean   far %    largest']],
  widths: [22, 26], watchdog,
});
