// The local server's refusals, with node's own http client: only regular files
// whose real path lies inside the site, only requests that name the server as
// 127.0.0.1 or localhost with its port, and 400 for a request it cannot read.
//   node server-tests.mjs        (VOKEMU_SOURCE_DIR: the source tree)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const { serve } = await import(path.join(process.env.VOKEMU_SOURCE_DIR, 'web', 'serve.mjs'));

const top = fs.mkdtempSync(path.join(os.tmpdir(), 'vokserve-'));
const site = path.join(top, 'site');
fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
fs.writeFileSync(path.join(site, 'index.html'), 'the page');
fs.writeFileSync(path.join(site, 'sub', 'index.html'), 'the sub page');
fs.writeFileSync(path.join(top, 'secret.txt'), 'outside');
fs.symlinkSync('/etc', path.join(site, 'sub', 'etcdir'));
fs.symlinkSync(path.join(top, 'secret.txt'), path.join(site, 'out.txt'));
fs.symlinkSync('index.html', path.join(site, 'same.html'));
fs.symlinkSync('/dev/zero', path.join(site, 'zero'));
execFileSync('mkfifo', [path.join(site, 'pipe')]);

const server = await serve(site, 0);
const port = server.address().port;

function get(target, host = `127.0.0.1:${port}`) {
  return new Promise((resolve, reject) => {
    // The target goes as it is written: the client must not mend it.
    const req = http.request({ host: '127.0.0.1', port, path: target, headers: { Host: host } }, (res) => {
      let body = '';
      res.on('data', (d) => (body += d));
      res.on('end', () => resolve({ status: res.statusCode, body }));
    });
    req.on('error', reject);
    req.setTimeout(10000, () => req.destroy(new Error(`${target}: no answer`)));
    req.end();
  });
}

const cases = [
  // what, target, host, status, body
  ['the page', '/', undefined, 200, 'the page'],
  ['a folder gives its index', '/sub/', undefined, 200, 'the sub page'],
  ['a link inside the site', '/same.html', undefined, 200, 'the page'],
  ['localhost with the port', '/', `localhost:${port}`, 200, 'the page'],
  ['a folder link out of the site', '/sub/etcdir/passwd', undefined, 404],
  ['a file link out of the site', '/out.txt', undefined, 404],
  ['dot-dot out of the site', '/../secret.txt', undefined, 404],
  ['escaped dot-dot', '/%2e%2e/secret.txt', undefined, 404],
  ['a device', '/zero', undefined, 404],
  ['a pipe', '/pipe', undefined, 404],
  ['a missing file', '/nothing.html', undefined, 404],
  ['a bad escape', '/%E0%A4%A', undefined, 400],
  ['a lone percent', '/%', undefined, 400],
  ['a NUL', '/index.html%00', undefined, 400],
  ['another name for the server', '/', `attacker.example:${port}`, 403],
  ['the right name, the wrong port', '/', `127.0.0.1:${port + 1}`, 403],
  ['no port', '/', '127.0.0.1', 403],
];
let failed = 0;
try {
  for (const [what, target, host, status, body] of cases) {
    const got = await get(target, host);
    try {
      assert.equal(got.status, status);
      if (body !== undefined) assert.equal(got.body, body);
      assert.ok(!got.body.includes('root:') && !got.body.includes('outside'));
    } catch (e) {
      ++failed;
      console.error(`${what} (${target}): ${e.message}`);
    }
  }
} finally {
  server.close();
  fs.rmSync(top, { recursive: true, force: true });
}
if (failed) process.exit(1);
console.log(`${cases.length} requests answered as they should`);
