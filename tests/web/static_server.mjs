// A static server of one folder on 127.0.0.1, as any static host serves the
// page: its files as they are, each with its type, and no other header;
// where the browser takes gzip and the file has its .gz beside it, that, as
// a host that sends precompressed files does.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8',
};

async function fileToSend(file, acceptsGzip) {
  if (acceptsGzip) {
    try {
      return { body: await readFile(`${file}.gz`), gzipped: true };
    } catch {}
  }
  return { body: await readFile(file), gzipped: false };
}

// Resolves to { url, close } once the server listens on a port of its own.
export function serve(folder) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(folder, path.endsWith('/') ? `${path}index.html` : path);
    try {
      const { body, gzipped } = await fileToSend(file, /\bgzip\b/.test(request.headers['accept-encoding'] ?? ''));
      const headers = { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' };
      if (gzipped) headers['Content-Encoding'] = 'gzip';
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}
