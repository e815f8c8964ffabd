#!/usr/bin/env node
// The show's page compiles every shader variant before its first frame and asks WebGL nothing per frame:
// from just before each time the show first met a variant (when each was compiled as met), the page draws
// frames on (vellum.html?time=T&frames=N), and FixedGL's counts per frame (window.vellumFigures) show no
// variant compiled from the first frame on and no more than one synchronous query a frame after it (the
// error flag, read at most once a second).
//   node tests/web/show/variants-page.mjs --site DIR
import { finish, openPage, serveFolder, startBrowser, waitDone } from '../harness.mjs';

let site;
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i += 2) {
  if (argv[i] === '--site') site = argv[i + 1];
  else throw new Error(`unknown argument ${argv[i]}`);
}
if (!site) throw new Error('--site DIR is needed');

// Centiseconds just before the variants used to be compiled (2, 385, 2305, 3073, 6145, 6337, 10800), and
// frames enough to pass them.
const kTimes = [0, 380, 2300, 3068, 6140, 6332, 10795];
const kFrames = 12;

const server = await serveFolder(site);
const browser = await startBrowser();
const figures = {}, failures = [];
try {
  for (const time of kTimes) {
    const record = await openPage(browser.context, `${server.url}vellum.html?time=${time}&frames=${kFrames}`);
    await waitDone(record, 120000);
    const counts = await record.page.evaluate(() => window.vellumFigures || {});
    const compiles = (counts.variantCompiles || []).reduce((a, b) => a + b, 0);
    const queries = counts.queries || [];
    figures[time] = { frames: queries.length, compiles, queries: queries.reduce((a, b) => a + b, 0) };
    if (queries.length < kFrames + 1) failures.push(`time ${time}: ${queries.length} frames counted, not ${kFrames + 1}`);
    if (compiles) failures.push(`time ${time}: ${compiles} variants compiled after the show started`);
    // The first frame's count holds the fast-forward's seconds too.
    if (queries.slice(1).some((q) => q > 1)) failures.push(`time ${time}: queries per frame ${queries.join(' ')}`);
    await record.page.close();
  }
} catch (error) {
  failures.push(error.message);
}
await finish('variants-page', figures, failures, [() => browser.close(), () => server.close()]);
