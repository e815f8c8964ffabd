#!/usr/bin/env node
// Measures the show's page in headless Chromium (by hand, on a quiet machine; not part of ctest):
//   node bench/web/measure-page.mjs --site BUILD_DIR [--frames N] [--query lines=plain]
// (--query adds to each page's query: lines=plain|indexed picks FixedGL's line form)
// - download size: each file the page loads, as served and gzip -9;
// - load to first frame: from opening the page (?autoplay) to the show's first frame shown, with the
//   download, the start-up and the decoding of the music in it;
// - frame time per section (the sections as bench/SectionBench.cpp names them): vellum.html?time=T&frames=N
//   draws N frames of a straight 60 fps run from a moment in each section; the time each takes to draw
//   (the frame pass and glFinish, in the page) and the time between frames shown, median and 99th
//   percentile; beside them FixedGL's counts per frame (the median frame's ES draws, instances, vertices and
//   uploaded bytes; shader variants compiled and synchronous queries over all the frames drawn, the first
//   one with the fast-forward included).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { openPage, serveFolder, startBrowser, waitDone } from '../../tests/web/harness.mjs';

const argv = process.argv.slice(2);
const options = { frames: 120, query: '' };
for (let i = 0; i < argv.length; i += 2) {
  if (argv[i] === '--site') options.site = argv[i + 1];
  else if (argv[i] === '--frames') options.frames = Number(argv[i + 1]);
  else if (argv[i] === '--query') options.query = `&${argv[i + 1]}`;
  else throw new Error(`unknown argument ${argv[i]}`);
}
if (!options.site) throw new Error('--site BUILD_DIR is needed');

const sections = [
  [0, 'sky, kites'], [1536, 'grid floor'], [2304, 'grid, figure'], [3072, 'tubes'],
  [4608, 'circuit board, figure, portholes'], [6144, 'quills'], [6912, 'tearing sheet'],
  [7680, 'grid with tubes'], [9216, 'quills, ember colours'], [9984, 'sky, figure, kites'], [11000, 'credits'],
];
const kLeadIn = 100; // centiseconds into the section, so that fades and signals have their state

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : NaN;
};

let total = 0, totalGzip = 0;
for (const file of ['vellum.html', 'vellum.js', 'vellum.wasm', 'vellum.data']) {
  const bytes = readFileSync(join(options.site, file));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzip += gz;
  console.log(`${file.padEnd(12)} ${String(bytes.length).padStart(9)} B  gzip ${String(gz).padStart(9)} B`);
}
console.log(`${'all'.padEnd(12)} ${String(total).padStart(9)} B  gzip ${String(totalGzip).padStart(9)} B`);

const server = await serveFolder(options.site);
const browser = await startBrowser();
try {
  const record = await openPage(browser.context, `${server.url}vellum.html?autoplay${options.query}`);
  await record.page.waitForFunction(() => window.Module?.firstFrameAt, null, { timeout: 60000, polling: 20 });
  const t = await record.page.evaluate(() => ({ loaded: window.vellumTimes.loaded, first: Module.firstFrameAt }));
  console.log(`load to first frame: ${t.first.toFixed(0)} ms (runtime ready at ${t.loaded.toFixed(0)} ms)`);
  await record.page.close();

  console.log('section                             draw median  p99   shown median  p99  (ms)' +
    '   fps   draws inst  vertices   upload KB  compiles queries');
  for (const [start, what] of sections) {
    const page = await openPage(browser.context,
      `${server.url}vellum.html?time=${start + kLeadIn}&frames=${options.frames}${options.query}`);
    await page.page.evaluate(() => {
      window.shownAt = [];
      const tick = (now) => { window.shownAt.push(now); requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    await waitDone(page, 120000);
    const { draw, shown, counts } = await page.page.evaluate(() => ({
      counts: window.vellumFigures || {},
      draw: window.vellumFigures?.drawMs || [],
      shown: window.shownAt.slice(-(window.vellumFigures?.drawMs || []).length).map((t, i, a) => (i ? t - a[i - 1] : 0)).slice(1),
    }));
    const f = (v) => v.toFixed(1).padStart(6);
    const median = (name) => quantile(counts[name] || [], 0.5);
    const sum = (name) => (counts[name] || []).reduce((a, b) => a + b, 0);
    const n = (v, width) => String(Math.round(v)).padStart(width);
    console.log(`${what.padEnd(34)} ${f(quantile(draw, 0.5))} ${f(quantile(draw, 0.99))}   ${f(quantile(shown, 0.5))} ${f(quantile(shown, 0.99))}` +
      `  ${(1000 / quantile(shown, 0.5)).toFixed(1).padStart(6)} ${n(median('esDraws'), 6)} ${n(median('instances'), 4)}` +
      ` ${n(median('vertices'), 9)} ${n(median('uploadedBytes') / 1024, 11)} ${n(sum('variantCompiles'), 9)} ${n(sum('queries'), 7)}`);
    await page.page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
