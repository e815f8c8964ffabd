#!/usr/bin/env node
// The show's page played as a viewer would, with the autoplay flag: it starts without a click, plays 5 s of
// real time while the show's clock (the time of each frame handed over, window.vellumShow) is sampled, and
// Escape ends it with the page saying so and offering to play again, which does.
//   node tests/web/show/play-show.mjs --site DIR [--blocked]
// Where the audio context runs, the device's count (Module.webClock) keeps within 50 ms of the context's
// audible time; where it does not (--blocked keeps the browser's autoplay policy, as on a desktop; Firefox
// here has no sound device), the show plays on its own clock at real speed with a notice, and a click
// starts the sound where the browser can, the show's clock moving onto the audio's without a jump.
// Prints the figures as JSON; exits 1 on a failed check.
import { finish, kBrowser, openPage, serveFolder, startBrowser } from '../harness.mjs';

const argv = process.argv.slice(2);
const site = argv[0] === '--site' ? argv[1] : undefined;
const blocked = argv.includes('--blocked');
if (!site) throw new Error('--site DIR is needed');

const watchdog = setTimeout(() => {
  process.stderr.write('play-show: no result after 240 s, giving up\n');
  process.exit(2);
}, 240000);

const server = await serveFolder(site);
const browser = await startBrowser({ blockAutoplay: blocked });
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const figures = { browser: kBrowser, blocked };

// One reading: the show's last frame time, the device's count moved on to now, the audible context time.
const read = (page) => page.evaluate(() => {
  const ctx = Module.audioContext, clock = Module.webClock, now = performance.now();
  let context = null;
  if (ctx && ctx.state === 'running' && ctx.getOutputTimestamp) {
    const stamp = ctx.getOutputTimestamp();
    context = stamp.contextTime + (now - stamp.performanceTime) / 1000;
  }
  return { show: window.vellumShow.time, real: now / 1000, context, heard: clock.heard,
           device: clock.seconds + (now - clock.at) / 1000 * (clock.running ? 1 : 0),
           sound: document.documentElement.dataset.sound, frames: window.vellumShow.frames.length,
           notice: getComputedStyle(document.getElementById('sound')).display !== 'none'
             ? document.getElementById('sound').textContent : '' };
});

// Samples for `ms` every 100 ms.
async function sample(page, ms) {
  const samples = [];
  const start = Date.now();
  while (Date.now() - start < ms) {
    samples.push(await read(page));
    await page.waitForTimeout(100);
  }
  return samples;
}

// How far the show's clock moved against real time, and how far the device's count strayed from the
// context's audible time (when it ran throughout).
function measure(samples) {
  const first = samples[0], last = samples[samples.length - 1];
  const result = { realSeconds: +(last.real - first.real).toFixed(3), showSeconds: +(last.show - first.show).toFixed(3),
                   framesDrawn: last.frames - first.frames };
  let back = 0;
  for (let i = 1; i < samples.length; ++i) back = Math.max(back, samples[i - 1].show - samples[i].show);
  result.largestStepBackMs = Math.round(1000 * back);
  if (samples.every((s) => s.heard && s.context !== null)) {
    const offsets = samples.map((s) => s.device - s.context);
    result.largestDriftMs = +(1000 * Math.max(...offsets.map((o) => Math.abs(o - offsets[0])))).toFixed(1);
  }
  return result;
}

function checkRealSpeed(what, m) {
  check(Math.abs(m.showSeconds - m.realSeconds) <= 0.25,
    `${what}: the show's clock moved ${m.showSeconds} s in ${m.realSeconds} s`);
  check(m.largestStepBackMs <= 50, `${what}: the show's clock went back ${m.largestStepBackMs} ms`);
  if (m.largestDriftMs !== undefined)
    check(m.largestDriftMs <= 50, `${what}: the show's clock strayed ${m.largestDriftMs} ms from the audio context's`);
}

try {
  const record = await openPage(browser.context, `${server.url}vellum.html?autoplay`);
  const { page } = record;
  await page.waitForFunction(() => document.documentElement.dataset.state === 'playing' && window.vellumShow &&
    window.Module?.webClock, null, { timeout: 90000, polling: 50 });
  await page.waitForTimeout(500);
  const samples = await sample(page, 5000);
  figures.first = measure(samples);
  figures.sound = samples[samples.length - 1].sound;
  checkRealSpeed('playing', figures.first);
  check(figures.first.framesDrawn > 50, `only ${figures.first.framesDrawn} frames were drawn in 5 s`);
  const silent = samples.some((s) => !s.heard);
  if (blocked) check(silent, 'the browser was to refuse audio without a click, yet the context ran');
  if (silent) {
    // No sound: the page says so and offers a click; the click starts it where the browser can.
    const notice = samples[samples.length - 1].notice;
    check(/no sound: click to enable/i.test(notice), `the page's notice without sound: "${notice}"`);
    const before = await read(page);
    await page.mouse.click(900, 700);
    await page.waitForTimeout(2500);
    const after = await sample(page, 3000);
    const last = after[after.length - 1];
    figures.afterClick = { ...measure([before, ...after]), sound: last.sound, notice: last.notice };
    checkRealSpeed('after the click', figures.afterClick);
    if (last.heard) {
      check(last.sound === 'on' && !last.notice, `the sound started, yet the page says "${last.notice}"`);
      figures.afterClick.drift = measure(after.slice(Math.floor(after.length / 3))).largestDriftMs;
      check(figures.afterClick.drift !== undefined && figures.afterClick.drift <= 50,
        `after the click the show's clock strayed ${figures.afterClick.drift} ms from the audio context's`);
    } else {
      check(/no sound device/i.test(last.notice), `the click started no sound, and the page says "${last.notice}"`);
    }
  }
  if (record.errors.length) failures.push(`page errors: ${record.errors.join('; ')}`);

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => document.documentElement.dataset.state === 'ended', null,
    { timeout: 10000, polling: 50 }).catch(() => failures.push('Escape did not end the show'));
  const text = await page.evaluate(() => document.getElementById('status').textContent);
  check(/ended/.test(text), `the page says "${text}" after Escape`);
  const error = await page.evaluate(() => document.documentElement.dataset.error || '');
  check(!error, `the page shows an error: ${error}`);
  // Play again: the show starts over.
  await page.click('#again', { timeout: 5000 });
  await page.waitForFunction(() => document.documentElement.dataset.state === 'playing' && window.vellumShow?.time > 1,
    null, { timeout: 90000, polling: 100 }).catch(() => failures.push('"Play again" did not play the show again'));
  figures.notFound = server.notFound;
  check(!server.notFound.length, `the page asked for what is not there: ${server.notFound.join(', ')}`);
} catch (error) {
  failures.push(error.message);
}
clearTimeout(watchdog);
await finish('play-show', figures, failures, [browser.close, server.close]);
