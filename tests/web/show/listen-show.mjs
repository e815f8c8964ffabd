#!/usr/bin/env node
// Listens to the show's page: records what it plays (an audio worklet on the device's output node, each
// sample with its context time, made a moment on the page's clock through the context's output timestamp)
// together with the show's clock: the time each frame was drawn with and when it was read (window.vellumShow),
// in headless Chromium.
//   node tests/web/show/listen-show.mjs --site DIR --music FILE.mp3   the picture against the sound: where
//        each of several stretches of the recording lies in the music (found by correlation with FILE
//        decoded by the browser) against the show's time on the page when it was heard: within 20 ms
//   node tests/web/show/listen-show.mjs --site DIR --throttle          animation frames held to one a second
//        (a page the browser throttles): the music still plays without a gap
// Prints the figures as JSON; exits 1 on a failed check.
import { readFileSync } from 'node:fs';
import { finish, openPage, serveFolder, startBrowser } from '../harness.mjs';

const options = { seconds: 6 };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === '--site') options.site = argv[++i];
  else if (argv[i] === '--music') options.music = argv[++i];
  else if (argv[i] === '--throttle') options.throttle = true;
  else throw new Error(`unknown argument ${argv[i]}`);
}
if (!options.site || !(options.music || options.throttle)) throw new Error('--site DIR and --music FILE or --throttle are needed');

const watchdog = setTimeout(() => {
  process.stderr.write('listen-show: no result after 200 s, giving up\n');
  process.exit(2);
}, 200000);

const kRate = 44100;
const replace = options.music ? { 'reference.mp3': readFileSync(options.music) } : {};
const server = await serveFolder(options.site, { replace });
const browser = await startBrowser();
const failures = [];
const figures = {};

// The recorder: blocks of 8192 samples of the left channel with the context time of their first sample;
// an input without a connection (nothing playing) records as silence.
const kRecorder = `
class Recorder extends AudioWorkletProcessor {
  constructor() { super(); this.block = new Float32Array(8192); this.n = 0; this.at = 0; }
  process(inputs) {
    if (this.n === 0) this.at = currentTime;
    const left = inputs[0] && inputs[0][0];
    if (left) this.block.set(left, this.n);
    this.n += 128;
    if (this.n === this.block.length) {
      this.port.postMessage({ at: this.at, samples: this.block }, [this.block.buffer]);
      this.block = new Float32Array(8192);
      this.n = 0;
    }
    return true;
  }
}
registerProcessor('vellum-recorder', Recorder);`;

try {
  if (options.throttle) {
    await browser.context.addInitScript(() => {
      const next = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => setTimeout(() => next(callback), 1000);
    });
  }
  const record = await openPage(browser.context, `${server.url}vellum.html?autoplay`);
  const { page } = record;
  await page.waitForFunction(() => document.documentElement.dataset.state === 'playing' && window.Module?.webAudio?.heard,
    null, { timeout: 90000, polling: 50 });
  await page.evaluate(async (code) => {
    const { ctx, out } = Module.webAudio;
    await ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    const recorder = new AudioWorkletNode(ctx, 'vellum-recorder', { numberOfInputs: 1, numberOfOutputs: 1 });
    const mute = ctx.createGain();
    mute.gain.value = 0;
    recorder.connect(mute).connect(ctx.destination);
    const heard = window.vellumHeard = { blocks: [], stamps: [] };
    recorder.port.onmessage = (event) => heard.blocks.push(event.data);
    out.connect(recorder);
    heard.timer = setInterval(() => {
      const stamp = ctx.getOutputTimestamp();
      if (stamp.performanceTime > 0) heard.stamps.push([stamp.contextTime, stamp.performanceTime]);
    }, 100);
  }, kRecorder);
  await page.waitForTimeout(options.seconds * 1000);
  if (record.errors.length) failures.push(`page errors: ${record.errors.join('; ')}`);

  if (options.throttle) {
    // The longest run of silence after the music first sounds.
    const result = await page.evaluate((rate) => {
      const { blocks } = window.vellumHeard;
      let started = false, run = 0, longest = 0, samples = 0, endsAt = 0;
      for (const block of blocks)
        for (const s of block.samples) {
          if (!started && s === 0) continue;
          started = true;
          ++samples;
          run = s === 0 ? run + 1 : 0;
          if (run > longest) [longest, endsAt] = [run, samples];
        }
      return { recordedSeconds: samples / rate, longestSilenceMs: 1000 * longest / rate,
               silenceEndsAfterSeconds: endsAt / rate,
               frames: window.vellumShow?.frames.length || 0 };
    }, kRate);
    Object.assign(figures, result);
    if (result.recordedSeconds < options.seconds - 2) failures.push(`only ${result.recordedSeconds} s of sound were recorded`);
    if (result.longestSilenceMs > 20) failures.push(`the music stopped for ${result.longestSilenceMs.toFixed(0)} ms with frames at 1 Hz`);
    if (result.frames > 3 * options.seconds) failures.push(`${result.frames} frames were drawn: the frames were not throttled`);
  } else {
    // Stretches of 4096 samples, one a second: where each lies in the music, and the show's time when it
    // was heard.
    const result = await page.evaluate(async (rate) => {
      const bytes = await (await fetch('reference.mp3')).arrayBuffer();
      const music = (await new OfflineAudioContext(2, rate, rate).decodeAudioData(bytes)).getChannelData(0);
      const { blocks, stamps } = window.vellumHeard;
      // A context time made a moment on the page's clock by the output timestamp taken nearest to it (the
      // context's clock may stand while the machine is busy).
      const heardAt = (time) => {
        let best = stamps[0];
        for (const stamp of stamps) if (Math.abs(stamp[0] - time) < Math.abs(best[0] - time)) best = stamp;
        return best[1] + (time - best[0]) * 1000;
      };
      // The show's clock at a moment: between the readings the frames were drawn with.
      const frames = window.vellumShow.frames.map(([, time, read]) => [read, time]);
      const showAt = (ms) => {
        for (let i = 1; i < frames.length; ++i) {
          const [a, ta] = frames[i - 1], [b, tb] = frames[i];
          if (a <= ms && ms <= b) return ta + (tb - ta) * (ms - a) / (b - a);
        }
        return null;
      };
      const kLength = 4096, kSearch = Math.round(0.3 * rate);
      const found = [];
      for (let n = 2; n + 1 < blocks.length; n += 5) {
        const samples = new Float32Array(kLength);
        samples.set(blocks[n].samples.subarray(0, Math.min(kLength, 8192)));
        const heardMs = heardAt(blocks[n].at);
        const show = showAt(heardMs);
        // Before the music's first sample is audible the show stands at 0 and the recording is silence:
        // nothing to place.
        if (show === null || show <= 0) continue;
        let energy = 0;
        for (const s of samples) energy += s * s;
        let best = -1, bestAt = 0;
        const from = Math.max(0, Math.round(show * rate) - kSearch), to = Math.round(show * rate) + kSearch;
        for (let m = from; m <= to && m + kLength < music.length; ++m) {
          let dot = 0, own = 0;
          for (let i = 0; i < kLength; ++i) {
            const v = music[m + i];
            dot += v * samples[i];
            own += v * v;
          }
          const score = dot / Math.sqrt(own * energy + 1e-20);
          if (score > best) { best = score; bestAt = m; }
        }
        found.push({ show: +show.toFixed(4), music: +(bestAt / rate).toFixed(4), match: +best.toFixed(3),
                     offsetMs: +(1000 * (show - bestAt / rate)).toFixed(1) });
      }
      clearInterval(window.vellumHeard.timer);
      return found;
    }, kRate);
    figures.stretches = result;
    if (result.length < 3) failures.push(`only ${result.length} stretches of the recording could be placed`);
    for (const r of result) {
      if (r.match < 0.9) failures.push(`the sound heard at show time ${r.show} s is not found in the music (best match ${r.match})`);
      else if (Math.abs(r.offsetMs) > 20) failures.push(`at show time ${r.show} s the music heard is at ${r.music} s: the picture is ${r.offsetMs} ms off the sound`);
    }
  }
} catch (error) {
  failures.push(error.message);
}
clearTimeout(watchdog);
await finish('listen-show', figures, failures, [browser.close, server.close]);
