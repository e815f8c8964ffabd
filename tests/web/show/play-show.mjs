#!/usr/bin/env node
// The show's page played as a viewer would, in headless Chromium with the autoplay flag: it starts (no
// click), plays 5 s of real time while the show's clock is sampled against the audio context's, and
// Escape ends it with the page saying so.
//   node tests/web/show/play-show.mjs --site DIR
// The show's clock is the audio device's count of played frames that the show's time is read from
// (Module.webClock, set whenever the show asks); the context's audible time is taken the same way in the
// page (its output timestamp moved on to now). Prints the figures as JSON; exits 1 on a failed check.
import { openPage, serveFolder, startBrowser } from '../harness.mjs';

const argv = process.argv.slice(2);
const site = argv[0] === '--site' ? argv[1] : undefined;
if (!site) throw new Error('--site DIR is needed');

const watchdog = setTimeout(() => {
  process.stderr.write('play-show: no result after 150 s, giving up\n');
  process.exit(2);
}, 150000);

const server = await serveFolder(site);
const browser = await startBrowser();
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
let figures = {};
try {
  const record = await openPage(browser.context, `${server.url}vellum.html?autoplay`);
  const { page } = record;
  await page.waitForFunction(() => document.documentElement.dataset.state === 'playing' && window.Module?.webClock,
    null, { timeout: 60000, polling: 50 });
  // Samples every 100 ms: the show's clock and the audible context time, both in seconds.
  const samples = [];
  const start = Date.now();
  while (Date.now() - start < 5000) {
    samples.push(await page.evaluate(() => {
      const ctx = Module.audioContext, clock = Module.webClock;
      const stamp = ctx.getOutputTimestamp();
      const audible = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
      return { show: clock.seconds + (performance.now() - clock.at) / 1000 * (clock.running ? 1 : 0),
               context: audible, real: performance.now() / 1000, frames: Module.webFrames || 0 };
    }));
    await page.waitForTimeout(100);
  }
  if (record.errors.length) failures.push(`page errors: ${record.errors.join('; ')}`);
  const first = samples[0], last = samples[samples.length - 1];
  const offsets = samples.map((s) => s.show - s.context);
  const drift = Math.max(...offsets.map((o) => Math.abs(o - offsets[0])));
  figures = {
    realSeconds: +(last.real - first.real).toFixed(3),
    showSeconds: +(last.show - first.show).toFixed(3),
    contextSeconds: +(last.context - first.context).toFixed(3),
    largestDriftMs: +(1000 * drift).toFixed(1),
    framesDrawn: last.frames - first.frames,
    offsetsMs: offsets.map((o) => Math.round(1000 * o)),
  };
  check(figures.showSeconds > 4.5, `the show's clock advanced ${figures.showSeconds} s in 5 s`);
  check(drift <= 0.05, `the show's clock strayed ${figures.largestDriftMs} ms from the audio context's`);
  check(figures.framesDrawn > 50, `only ${figures.framesDrawn} frames were drawn in 5 s`);

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ended', null,
    { timeout: 10000, polling: 50 }).catch(() => failures.push('Escape did not end the show'));
  const text = await page.evaluate(() => document.getElementById('status').textContent);
  check(/ended/.test(text), `the page says "${text}" after Escape`);
  const error = await page.evaluate(() => document.documentElement.dataset.error || '');
  check(!error, `the page shows an error: ${error}`);
} catch (error) {
  failures.push(error.message);
} finally {
  clearTimeout(watchdog);
  await browser.close();
  await server.close();
}
process.stdout.write(JSON.stringify(figures) + '\n');
for (const f of failures) process.stderr.write(`play-show: ${f}\n`);
process.exit(failures.length ? 1 : 0);
