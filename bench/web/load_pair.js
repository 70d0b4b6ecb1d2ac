// SPDX-License-Identifier: MIT
// The page's load to its first drawing against a bare page that puts one
// 400 x 400 picture on a canvas (bench/web/bare), paired in one browser,
// run by hand:
//   node bench/web/load_pair.js BUILD_WEB_FOLDER [PAIRS] [OTHER_FOLDER] [served]
// Each pair opens the page and then the bare page (or the page of
// OTHER_FOLDER, to compare two builds) in a new tab, from its folder or,
// with "served", from a local HTTP server that serves both folders (each
// file with its type, the WebAssembly as application/wasm), and reads
// performance.now() at the first drawing (from the navigation's start) as
// each page keeps it; printed: each one's median, and the median, least and
// greatest of the pairs' ratios. The first two pairs warm the browser up
// and are not counted.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require(path.join(__dirname, '..', '..', 'node_modules', 'puppeteer-core'));

const served = process.argv.includes('served');
const args = process.argv.slice(2).filter((a) => a !== 'served');
const page = path.resolve(args[0] || 'build-web');
const pairs = Number(args[1] || 30);
const other = path.resolve(args[2] || path.join(__dirname, 'bare'));
const median = (xs) => { const s = [...xs].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };

// The two folders as /a/ and /b/ on a local server.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
  '.wasm': 'application/wasm' };
function serve() {
  const roots = { a: page, b: other };
  const server = http.createServer((request, response) => {
    const [, root, ...rest] = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname).split('/');
    const file = roots[root] && path.join(roots[root], path.normalize('/' + rest.join('/')));
    if (!file || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

(async () => {
  const browser = await puppeteer.launch({ executablePath: process.env.MIRADOR_CHROMIUM || '/usr/bin/chromium',
    headless: true, args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  const server = served ? await serve() : null;
  const address = (folder) => (served ? `http://127.0.0.1:${server.address().port}/${folder === page ? 'a' : 'b'}/`
    : 'file://' + folder + '/') + 'index.html';
  const load = async (folder) => {
    const tab = await browser.newPage();
    await tab.goto(address(folder));
    await tab.evaluate(() => window.miradorPage.ready);
    const ms = await tab.evaluate(() => window.miradorPage.timings.loadToFirstDrawing);
    await tab.close();
    return ms;
  };
  const a = [], b = [], ratio = [];
  for (let i = 0; i < pairs + 2; i++) {
    const x = await load(page), y = await load(other);
    if (i < 2) continue;
    a.push(x); b.push(y); ratio.push(x / y);
  }
  await browser.close();
  if (server) server.close();
  console.log(`${served ? 'served' : 'from the folder'}: page ${median(a).toFixed(1)} ms, ${path.basename(other) === 'bare' ? 'bare page' : 'other'} ` +
    `${median(b).toFixed(1)} ms over ${pairs} pairs; ratio median ${median(ratio).toFixed(2)} ` +
    `(min ${Math.min(...ratio).toFixed(2)}, max ${Math.max(...ratio).toFixed(2)})`);
})();
