#!/usr/bin/env node
// The show's page served with a file missing or its script damaged, one case after another in one browser:
// a missing file is said once, in words that name it, and the loading text goes; a damaged script plays on
// with the lint's errors shown on the page, as the edit mode shows them.
//   node tests/web/show/damaged-site.mjs --site DIR
// Prints one line per case; exits 1 when one failed.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { openPage, serveFolder, startBrowser } from '../harness.mjs';

const argv = process.argv.slice(2);
const site = argv[0] === '--site' ? argv[1] : undefined;
if (!site) throw new Error('--site DIR is needed');

const watchdog = setTimeout(() => {
  process.stderr.write('damaged-site: no result after 400 s, giving up\n');
  process.exit(2);
}, 400000);

// The data package with sync.nsk's bytes changed in place (same length: the loader's table of files, in
// vellum.js, stays right).
function dataWithScript(edits) {
  const loader = readFileSync(join(site, 'vellum.js'), 'utf8');
  const entry = loader.match(/"filename":\s*"\/sync\.nsk",\s*"start":\s*(\d+),\s*"end":\s*(\d+)/);
  if (!entry) throw new Error('sync.nsk is not in the data package');
  const data = readFileSync(join(site, 'vellum.data'));
  const [start, end] = [Number(entry[1]), Number(entry[2])];
  let script = data.subarray(start, end).toString('latin1');
  for (const [from, to] of edits) {
    if (from.length !== to.length || !script.includes(from)) throw new Error(`cannot change "${from}"`);
    script = script.replace(from, to);
  }
  data.write(script, start, 'latin1');
  return data;
}

const cases = [
  { name: 'vellum.data missing', missing: ['vellum.data'], error: /vellum\.data .*missing/ },
  { name: 'vellum.wasm missing', missing: ['vellum.wasm'], error: /vellum\.wasm .*missing.*404/ },
  { name: 'vellum.js missing', missing: ['vellum.js'], error: /vellum\.js .*missing/ },
  { name: 'an unknown part', script: [['*NAME Back2 *START 0 ', '*NAME Bxck2 *START 0 ']],
    notes: /sync\.nsk:151: error: part "Bxck2" is not a registered demo part/ },
  { name: 'a damaged block', script: [['*PARTS {', '*PARTS ;']], notes: /sync\.nsk:150: error: \*PARTS block/ },
];

const browser = await startBrowser();
let failed = 0;
try {
  for (const c of cases) {
    const problems = [];
    const server = await serveFolder(site, { missing: c.missing || [],
      replace: c.script ? { 'vellum.data': dataWithScript(c.script) } : {} });
    try {
      const record = await openPage(browser.context, `${server.url}vellum.html${c.script ? '?autoplay' : ''}`);
      const { page } = record;
      const wanted = c.script ? () => document.documentElement.dataset.state === 'playing' && window.vellumShow?.time > 0.5
        : () => document.documentElement.dataset.error;
      await page.waitForFunction(wanted, null, { timeout: 90000, polling: 100 })
        .catch(() => problems.push('the page did not get there in 90 s'));
      await page.waitForTimeout(1500); // anything said twice is said by now
      const seen = await page.evaluate(() => ({
        error: document.documentElement.dataset.error || '',
        boxes: document.querySelectorAll('pre.error').length,
        loading: getComputedStyle(document.getElementById('panel')).display !== 'none'
          ? document.getElementById('status').textContent : '',
        notes: getComputedStyle(document.getElementById('notes')).display !== 'none'
          ? document.getElementById('notes').textContent : '',
      }));
      if (c.error) {
        if (!c.error.test(seen.error)) problems.push(`the page says "${seen.error}"`);
        if (seen.boxes !== 1) problems.push(`${seen.boxes} error boxes`);
        if (/\S/.test(seen.error.replace(/^.*$/m, ''))) problems.push('more than one error line');
        if (seen.loading) problems.push(`the loading text stays: "${seen.loading}"`);
      } else {
        if (!c.notes.test(seen.notes)) problems.push(`the page's notes: "${seen.notes}"`);
        if (seen.error) problems.push(`the page shows an error: ${seen.error}`);
      }
      console.log(`${c.name}: ${problems.length ? 'FAILED: ' + problems.join('; ') : 'ok'} (${JSON.stringify(seen.error || seen.notes.split('\n')[0])})`);
      await page.close();
    } finally {
      await server.close();
    }
    if (problems.length) ++failed;
  }
} finally {
  clearTimeout(watchdog);
  await browser.close();
}
console.log(`${cases.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
