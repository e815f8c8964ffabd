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
import { comparePages, readArguments, startWatchdog } from '../compare.mjs';
import { comparePictures, withinTolerance } from '../png.mjs';

const options = { times: [] };
readArguments(process.argv.slice(2), {
  '--site': (value) => (options.site = value),
  '--capture': (value) => (options.capture = resolve(value)),
  '--out': (value) => (options.out = resolve(value)),
  '--time': (value) => options.times.push(value),
});
if (!options.site || !options.capture || !options.out || !options.times.length)
  throw new Error('--site, --capture, --out and at least one --time are needed');
const nativeDir = join(options.out, 'native');
mkdirSync(nativeDir, { recursive: true });

const watchdog = startWatchdog('compare-moments');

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

await comparePages({
  site: options.site, out: options.out, items: options.times, page: (time) => `vellum.html?time=${time}`,
  waitMs: 120000, nativeFile: (time, n) => join(nativeDir, `${String(n).padStart(6, '0')}.png`),
  check: (native, page, ms) => {
    if (native.width !== page.width || native.height !== page.height)
      throw new Error(`the page's canvas is ${page.width} x ${page.height}, the native ${native.width} x ${native.height}`);
    const d = comparePictures(native, page, 0);
    const ok = withinTolerance(d);
    return { ok, cells: [d.mean.toFixed(3), (100 * d.far).toFixed(3), d.largest, ms + (ok ? '' : '  OUT')] };
  },
  header: [['time', 'mean/255', 'far %', 'largest', 'page ms']], widths: [8, 12], watchdog,
});
