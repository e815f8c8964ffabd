#!/usr/bin/env node
// The show's page played as a viewer would, with the autoplay flag: it starts without a click, plays 5 s of
// real time while the show's clock (the time of each frame handed over, window.vellumShow) is sampled, and
// Escape ends it with the page saying so and offering to play again, which does.
//   node tests/web/show/play-show.mjs --site DIR [--blocked]
// Where the audio context runs, the device's count (Module.webClock) keeps within 50 ms of the context's
// audible time; where it does not (--blocked: a desktop browser's autoplay policy, the browser's own or
// played by the page where headless Chromium ignores it; Firefox here has no sound device), the show plays on its own clock at real speed with a notice, and a click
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

// One reading: the show's clock (its last frame's time), the device's count, the audible context time.
const read = (page) => page.evaluate(() => {
  const ctx = Module.audioContext, clock = Module.webClock, now = performance.now();
  let context = null;
  if (ctx && ctx.state === 'running' && ctx.getOutputTimestamp) {
    const stamp = ctx.getOutputTimestamp();
    context = stamp.contextTime + (now - stamp.performanceTime) / 1000;
  }
  // The last frame's time moved on to now: frames come seldom on a busy machine.
  const show = window.vellumShow.time + (now - window.vellumShow.at) / 1000;
  return { show, real: now / 1000, context, heard: clock.heard,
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

// The show's clock against real time: the median of (show - real) over the last third of the samples less
// that over the first third (0 at real speed; a frame's time lags by the time it took to draw, which the
// medians keep out), and how far the device's count strayed from the context's audible time (when it ran
// throughout).
const median = (values) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];
const offsetOf = (samples) => median(samples.map((s) => s.show - s.real));
function measure(samples) {
  const first = samples[0], last = samples[samples.length - 1], third = Math.max(1, Math.floor(samples.length / 3));
  const result = { realSeconds: +(last.real - first.real).toFixed(3), framesDrawn: last.frames - first.frames,
                   gainedMs: Math.round(1000 * (offsetOf(samples.slice(-third)) - offsetOf(samples.slice(0, third)))) };
  if (samples.every((s) => s.heard && s.context !== null)) {
    const offsets = samples.map((s) => s.device - s.context);
    result.largestDriftMs = +(1000 * Math.max(...offsets.map((o) => Math.abs(o - offsets[0])))).toFixed(1);
  }
  return result;
}

// `toleranceMs`: through the click the clock may stand while the context starts its output (about 0.2 s
// here; the sound waits as long).
function checkRealSpeed(what, m, toleranceMs = 150) {
  check(m.realSeconds > 2.5 && Math.abs(m.gainedMs) <= toleranceMs,
    `${what}: the show's clock gained ${m.gainedMs} ms on real time in ${m.realSeconds} s`);
  if (m.largestDriftMs !== undefined)
    check(m.largestDriftMs <= 50, `${what}: the show's clock strayed ${m.largestDriftMs} ms from the audio context's`);
}

try {
  if (blocked && kBrowser === 'chromium') {
    // Headless Chromium under automation lets audio start whatever its policy flag says: the policy of a
    // desktop browser is played here instead. A context stays suspended until the user's first click.
    await browser.context.addInitScript(() => {
      const Real = window.AudioContext, resume = Real.prototype.resume;
      let clicked = false;
      window.addEventListener('pointerdown', (event) => { clicked = clicked || event.isTrusted; }, true);
      Real.prototype.resume = function () { return clicked ? resume.call(this) : new Promise(() => {}); };
      window.AudioContext = class extends Real {
        constructor(options) { super(options); this.suspend(); }
      };
    });
  }
  const record = await openPage(browser.context, `${server.url}vellum.html?autoplay`);
  const { page } = record;
  await page.waitForFunction(() => document.documentElement.dataset.state === 'playing' && window.vellumShow &&
    window.Module?.webClock, null, { timeout: 90000, polling: 50 });
  await page.waitForTimeout(500);
  const samples = await sample(page, 5000);
  figures.first = measure(samples);
  figures.sound = samples[samples.length - 1].sound;
  checkRealSpeed('playing', figures.first);
  check(figures.first.framesDrawn > 25, `only ${figures.first.framesDrawn} frames were drawn in 5 s`);
  const silent = samples.some((s) => !s.heard);
  if (blocked) check(silent, 'the browser was to refuse audio without a click, yet the context ran');
  if (silent) {
    // No sound: the page says so and offers a click; the click starts it where the browser can.
    const notice = samples[samples.length - 1].notice;
    check(/no sound: click to enable/i.test(notice), `the page's notice without sound: "${notice}"`);
    await page.mouse.click(900, 700);
    await page.waitForTimeout(2500);
    const after = await sample(page, 3000);
    const last = after[after.length - 1];
    // The clock goes on through the click: the samples before and after it as one run.
    figures.afterClick = { ...measure([...samples.slice(-10), ...after]), sound: last.sound, notice: last.notice };
    checkRealSpeed('through the click', figures.afterClick, 400);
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
