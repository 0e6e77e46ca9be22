// A small static server for the built site, on the loopback interface only:
//   node web/serve.mjs [SITE_FOLDER] [PORT]      (defaults: build-web/site, 8080)
// Port 0 takes a free port; the first line printed says which.
// A file built with its precompressed copies beside it (NAME.br, NAME.gz) is
// sent as the copy the browser accepts, brotli first.
import http from 'node:http';
import fs from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The encodings Accept-Encoding allows (a q of 0 refuses one).
function acceptedEncodings(header) {
  const accepted = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) accepted.add(name);
  }
  return accepted;
}

const Encodings = [['br', '.br'], ['gzip', '.gz']];

// The file to send and its encoding: a precompressed copy the browser takes, or the file.
async function chooseEncoding(file, acceptHeader) {
  const accepted = acceptedEncodings(acceptHeader);
  for (const [name, suffix] of Encodings) {
    if (!accepted.has(name) && !accepted.has('*')) continue;
    try {
      if ((await fs.stat(file + suffix)).isFile()) return { path: file + suffix, encoding: name };
    } catch (e) {
      // No copy in this encoding.
    }
  }
  return { path: file, encoding: null };
}

export function serve(root, port = 8080, host = '127.0.0.1') {
  const base = path.resolve(root);
  const server = http.createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://localhost');
      let file = path.normalize(path.join(base, decodeURIComponent(url.pathname)));
      // Nothing outside the site folder is served.
      if (file !== base && !file.startsWith(base + path.sep)) throw Object.assign(new Error(), { code: 'ENOENT' });
      if ((await fs.stat(file)).isDirectory()) file = path.join(file, 'index.html');
      const chosen = await chooseEncoding(file, req.headers['accept-encoding']);
      const body = await fs.readFile(chosen.path);
      const headers = {
        'Content-Type': Types[path.extname(file).toLowerCase()] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'Vary': 'Accept-Encoding',
      };
      if (chosen.encoding) headers['Content-Encoding'] = chosen.encoding;
      res.writeHead(200, headers);
      res.end(body);
    } catch (e) {
      res.writeHead(e.code === 'ENOENT' || e.code === 'EISDIR' ? 404 : 500, { 'Content-Type': 'text/plain' });
      res.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const root = process.argv[2] || path.join(here, '..', 'build-web', 'site');
  const port = Number(process.argv[3] ?? 8080);
  const server = await serve(root, port);
  console.log(`Serving ${root} on http://127.0.0.1:${server.address().port}/`);
}
