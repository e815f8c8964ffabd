// Drives Debian's headless Chromium, or its Firefox ESR (VELLUM_BROWSER=firefox: headful, so run it under an
// X server such as tests/e2e/with-xvfb.sh; driven over WebDriver BiDi) over pages of a browser build: serves
// the build folder on localhost, opens a page, waits for it to mark itself done (data-done on <html>,
// data-error when it failed), screenshots its canvas and evaluates expressions in it. Every wait is bounded.
import { createServer } from 'node:http';
import { createReadStream, existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';

let chromium, firefox;
try {
  ({ chromium, firefox } = await import('playwright-core'));
} catch {
  throw new Error('playwright-core is not installed: run npm ci in tests/web');
}

export const kChromium = process.env.VELLUM_CHROMIUM || '/usr/bin/chromium';
export const kFirefox = process.env.VELLUM_FIREFOX || '/usr/bin/firefox-esr';
// The browser the tests drive: "chromium" (the default) or "firefox".
export const kBrowser = process.env.VELLUM_BROWSER || 'chromium';

// The flags that start and stay quiet on a closed network; audio may start without a click; WebGL on the
// software renderer (SwiftShader) asked for, not left to a fallback Chromium warns it will drop.
export const kChromiumFlags = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required', '--enable-unsafe-swiftshader',
];

export const kContentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.mp3': 'audio/mpeg',
};

// Serves `dir` on 127.0.0.1 at a free port; resolves to { url, close, notFound } (notFound: the paths
// answered 404). For the tests of damaged sites: `missing` names files answered 404 as if absent, `replace`
// maps names to the bytes served in their place (or beside the site's files).
export function serveFolder(dir, { missing = [], replace = {} } = {}) {
  const root = resolve(dir);
  const notFound = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    const name = path.replace(/^\/+/, '');
    if (replace[name]) {
      response.writeHead(200, { 'Content-Type': kContentTypes[extname(name)] || 'application/octet-stream',
        'Content-Length': replace[name].length, 'Cache-Control': 'no-store' });
      response.end(replace[name]);
      return;
    }
    if (!(file === root || file.startsWith(root + sep)) || !existsSync(file) || !statSync(file).isFile() ||
        missing.includes(name)) {
      notFound.push(path);
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': kContentTypes[extname(file)] || 'application/octet-stream',
      'Content-Length': statSync(file).size,
      'Cache-Control': 'no-store',
    });
    createReadStream(file).pipe(response);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      done({
        url: `http://127.0.0.1:${server.address().port}/`,
        notFound,
        close: () => new Promise((closed) => { server.closeAllConnections(); server.close(closed); }),
      });
    });
  });
}

// Firefox's settings for the tests: audio may start without a click unless `blockAutoplay`, no first-run
// pages, no network of its own.
function firefoxPrefs(blockAutoplay) {
  return {
    'media.autoplay.default': blockAutoplay ? 5 : 0,
    'media.autoplay.blocking_policy': 0,
    'browser.shell.checkDefaultBrowser': false,
    'datareporting.policy.dataSubmissionEnabled': false,
    'network.captive-portal-service.enabled': false,
    'app.update.disabledForTesting': true,
  };
}

// Starts the browser (kBrowser) with a new empty profile; resolves to { context, close }. `blockAutoplay`
// keeps the browser's own policy: audio starts only after a user's gesture, as on a desktop.
export async function startBrowser({ extraFlags = [], timeoutMs = 30000, blockAutoplay = false } = {}) {
  if (kBrowser === 'firefox') {
    if (!process.env.DISPLAY) throw new Error('Firefox runs headful here: start it under an X server (with-xvfb.sh)');
    const browser = await firefox.launch({
      channel: 'moz-firefox', executablePath: kFirefox, headless: false, timeout: Math.max(timeoutMs, 90000),
      firefoxUserPrefs: firefoxPrefs(blockAutoplay),
    });
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, deviceScaleFactor: 1 });
    return { context, close: () => browser.close().catch(() => {}) };
  }
  if (blockAutoplay) extraFlags = ['--autoplay-policy=user-gesture-required', ...extraFlags];
  const profile = mkdtempSync(join(tmpdir(), 'vellum-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium,
    headless: true,
    ignoreDefaultArgs: true,
    // Playwright's own defaults are left out, so the flags above are all there is (with its pipe).
    args: [...kChromiumFlags.filter((flag) => !(blockAutoplay && flag.startsWith('--autoplay-policy'))),
      `--user-data-dir=${profile}`, '--remote-debugging-pipe', ...extraFlags, 'about:blank'],
    viewport: { width: 1024, height: 768 },
    deviceScaleFactor: 1,
    timeout: timeoutMs,
  });
  return {
    context,
    close: async () => {
      await context.close().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens `url` in a new tab and collects its console and errors; resolves to a page record.
export async function openPage(context, url, { log = false } = {}) {
  const page = await context.newPage();
  const record = { page, console: [], errors: [], openedAt: Date.now() };
  page.on('console', (message) => {
    record.console.push(`${message.type()}: ${message.text()}`);
    if (log) process.stdout.write(`page ${message.type()}: ${message.text()}\n`);
  });
  page.on('pageerror', (error) => record.errors.push(String(error)));
  page.on('crash', () => record.errors.push('the page crashed'));
  await page.goto(url, { waitUntil: 'load' });
  return record;
}

// Waits until the page marks itself done or throws an error; resolves to the milliseconds since it opened.
// Rejects with the page's error text, or at the timeout.
export async function waitDone(record, timeoutMs) {
  const { page } = record;
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (record.errors.length) throw new Error(`page error: ${record.errors.join('; ')}`);
    const state = await page.evaluate(() => {
      const root = document.documentElement;
      return { done: 'done' in root.dataset, error: root.dataset.error || '' };
    });
    if (state.error) throw new Error(`page says: ${state.error}`);
    if (state.done) return Date.now() - record.openedAt;
    if (Date.now() > deadline) throw new Error(`page not done after ${timeoutMs} ms`);
    await page.waitForTimeout(50);
  }
}

// Screenshots the element `selector` (the canvas) into `file` (PNG).
export async function screenshot(record, file, selector = 'canvas') {
  await record.page.locator(selector).first().screenshot({ path: file, animations: 'disabled', timeout: 10000 });
}

// Everything above in one bounded call: serve `dir`, open `page` (a path with its query), wait for done,
// screenshot, evaluate; always closes what it started. Resolves to { doneMs, values, console }.
export async function runPage({ dir, page, timeoutMs = 60000, screenshotFile, selector, evaluate = [],
  extraFlags = [], log = false }) {
  const server = await serveFolder(dir);
  let browser;
  const watchdog = setTimeout(() => {
    process.stderr.write(`web harness: no result after ${timeoutMs + 30000} ms, giving up\n`);
    process.exit(2);
  }, timeoutMs + 30000);
  try {
    browser = await startBrowser({ extraFlags });
    const record = await openPage(browser.context, server.url + page, { log });
    const doneMs = await waitDone(record, timeoutMs);
    if (screenshotFile) await screenshot(record, screenshotFile, selector);
    const values = [];
    for (const expression of evaluate) values.push(await record.page.evaluate(expression));
    return { doneMs, values, console: record.console };
  } finally {
    clearTimeout(watchdog);
    if (browser) await browser.close();
    await server.close();
  }
}

// Ends a test script: closes what it started (in order), prints its figures as a JSON line and each failure
// on stderr, and exits 1 when there is one.
export async function finish(name, figures, failures, closers) {
  for (const close of closers) await close();
  process.stdout.write(JSON.stringify(figures) + '\n');
  for (const f of failures) process.stderr.write(`${name}: ${f}\n`);
  process.exit(failures.length ? 1 : 0);
}
