#!/usr/bin/env node
// tools/serve-web.sh as a browser meets it: the page's files come gzip-compressed (the whole download within
// 5.5 MB, each file unpacking to its bytes), with a validator and a cache policy that keeps them, and an
// unchanged file asked again is answered 304 without its body.
//   node tests/web/show/serve-site.mjs --site DIR --server tools/serve-web.sh
// Prints the figures as JSON; exits 1 on a failed check.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { request, createServer } from 'node:http';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';

const argv = process.argv.slice(2);
const options = {};
for (let i = 0; i < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
if (!options.site || !options.server) throw new Error('--site DIR and --server SCRIPT are needed');

const watchdog = setTimeout(() => {
  process.stderr.write('serve-site: no result after 100 s, giving up\n');
  process.exit(2);
}, 100000);

// A port free a moment ago.
const port = await new Promise((done) => {
  const probe = createServer().listen(0, '127.0.0.1', () => {
    const { port: free } = probe.address();
    probe.close(() => done(free));
  });
});
const server = spawn(options.server, [options.site, String(port)], { stdio: ['ignore', 'ignore', 'pipe'] });
let serverLog = '';
server.stderr.on('data', (part) => { serverLog += part; });

const get = (path, headers) => new Promise((done, fail) => {
  const req = request({ host: '127.0.0.1', port, path, headers }, (response) => {
    const parts = [];
    response.on('data', (part) => parts.push(part));
    response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
  });
  req.on('error', fail);
  req.end();
});

const failures = [];
const figures = { files: {} };
try {
  for (let tries = 0; ; ++tries) {
    try {
      await get('/vellum.html', {});
      break;
    } catch (error) {
      if (tries > 100) throw new Error(`the server does not answer: ${error.message}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  let total = 0;
  for (const name of ['vellum.html', 'vellum.js', 'vellum.wasm', 'vellum.data']) {
    const first = await get(`/${name}`, { 'Accept-Encoding': 'gzip, deflate, br' });
    const cache = first.headers['cache-control'] || '';
    const tag = first.headers.etag;
    total += first.body.length;
    figures.files[name] = { bytes: first.body.length, encoding: first.headers['content-encoding'], cache, tag };
    if (first.headers['content-encoding'] !== 'gzip') failures.push(`${name} is not sent gzip-compressed`);
    else if (!gunzipSync(first.body).equals(readFileSync(join(options.site, name))))
      failures.push(`${name} does not unpack to its file`);
    if (/no-store/.test(cache) || !tag) failures.push(`${name} cannot be kept: Cache-Control "${cache}", ETag ${tag}`);
    if (tag) {
      const again = await get(`/${name}`, { 'Accept-Encoding': 'gzip', 'If-None-Match': tag });
      if (again.status !== 304 || again.body.length) failures.push(`${name} asked again: ${again.status}, ${again.body.length} bytes`);
    }
  }
  figures.totalBytes = total;
  if (total > 5.5e6) failures.push(`the page downloads ${total} bytes`);
} catch (error) {
  failures.push(error.message);
} finally {
  clearTimeout(watchdog);
  server.kill('SIGINT');
}
process.stdout.write(JSON.stringify(figures) + '\n');
if (failures.length) process.stderr.write(serverLog);
for (const f of failures) process.stderr.write(`serve-site: ${f}\n`);
process.exit(failures.length ? 1 : 0);
