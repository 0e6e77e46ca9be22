// A small static server for the built site, on the loopback interface only:
//   node web/serve.mjs [SITE_FOLDER] [PORT]      (defaults: build-web/site, 8080)
// Port 0 takes a free port; the first line printed says which. It serves the
// regular files whose real path lies inside the site, to requests that name
// it as 127.0.0.1 or localhost with its port. A file built with precompressed
// copies beside it (NAME.br, NAME.gz) is sent as the copy the browser accepts,
// brotli first.
import http from 'node:http';
import fs from 'node:fs/promises';
import { constants as fsConstants } from 'node:fs';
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

// Only a regular file, opened without waiting (a pipe would hold the request)
// and without following a link put there since; null for anything else.
async function openRegular(real) {
  const file = await fs.open(real, fsConstants.O_RDONLY | fsConstants.O_NOFOLLOW | fsConstants.O_NONBLOCK);
  if ((await file.stat()).isFile()) return file;
  await file.close();
  return null;
}

// The precompressed copy of a file the browser takes, if the build made one.
async function openEncoded(real, acceptHeader) {
  const accepted = acceptedEncodings(acceptHeader);
  for (const [encoding, suffix] of Encodings) {
    if (!accepted.has(encoding) && !accepted.has('*')) continue;
    try {
      const file = await openRegular(real + suffix);
      if (file) return { file, encoding };
    } catch {
      // No copy in this encoding.
    }
  }
  return null;
}

// Only the names a browser on this machine uses for the server: a page of
// another site that a DNS answer points at 127.0.0.1 (rebinding) sends its own
// name and is refused.
function hostAllowed(header, port) {
  if (typeof header !== 'string') return false;
  const names = ['127.0.0.1', 'localhost'];
  return names.some((n) => header === `${n}:${port}` || (port === 80 && header === n));
}

function answer(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(text + '\n');
}

// A path inside the folder (or the folder itself), after every link is resolved.
function inside(real, folder) {
  return real === folder || real.startsWith(folder + path.sep);
}

export async function serve(root, port = 8080, host = '127.0.0.1') {
  // The site's own real path: a link inside it is served only when what it
  // names lies inside too.
  const base = await fs.realpath(path.resolve(root));
  const server = http.createServer(async (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') return answer(res, 405, 'method not allowed');
    if (!hostAllowed(req.headers.host, server.address().port)) return answer(res, 403, 'unknown host');
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      return answer(res, 400, 'bad request');
    }
    if (name.includes('\0')) return answer(res, 400, 'bad request');
    try {
      let real = await fs.realpath(path.join(base, name));
      if (!inside(real, base)) return answer(res, 404, 'not found');
      if ((await fs.stat(real)).isDirectory()) {
        real = await fs.realpath(path.join(real, 'index.html'));
        if (!inside(real, base)) return answer(res, 404, 'not found');
      }
      const encoded = await openEncoded(real, req.headers['accept-encoding']);
      const file = encoded ? encoded.file : await openRegular(real);
      if (!file) return answer(res, 404, 'not found');
      let body;
      try {
        body = await file.readFile();
      } finally {
        await file.close();
      }
      const headers = {
        'Content-Type': Types[path.extname(real).toLowerCase()] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
        'Vary': 'Accept-Encoding',
      };
      if (encoded) headers['Content-Encoding'] = encoded.encoding;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      if (['ENOENT', 'ENOTDIR', 'EISDIR', 'ELOOP', 'EACCES'].includes(e.code)) return answer(res, 404, 'not found');
      answer(res, 500, 'server error');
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
