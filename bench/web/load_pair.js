// SPDX-License-Identifier: MIT
// The page's load to its first drawing against a bare page that puts one
// 400 x 400 picture on a canvas (bench/web/bare), paired in one browser,
// run by hand:
//   node bench/web/load_pair.js BUILD_WEB_FOLDER [PAIRS] [OTHER_FOLDER]
// Each pair opens the page and then the bare page (or the page of
// OTHER_FOLDER, to compare two builds) in a new tab from its folder, and
// reads performance.now() at the first drawing (from the navigation's
// start) as each page keeps it; printed: each one's median, and the median,
// least and greatest of the pairs' ratios. The first two pairs warm the
// browser up and are not counted.
'use strict';
const path = require('node:path');
const puppeteer = require(path.join(__dirname, '..', '..', 'node_modules', 'puppeteer-core'));

const page = path.resolve(process.argv[2] || 'build-web');
const pairs = Number(process.argv[3] || 30);
const other = path.resolve(process.argv[4] || path.join(__dirname, 'bare'));
const median = (xs) => { const s = [...xs].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };

(async () => {
  const browser = await puppeteer.launch({ executablePath: process.env.MIRADOR_CHROMIUM || '/usr/bin/chromium',
    headless: true, args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  const load = async (folder) => {
    const tab = await browser.newPage();
    await tab.goto('file://' + path.join(folder, 'index.html'));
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
  console.log(`page ${median(a).toFixed(1)} ms, ${path.basename(other) === 'bare' ? 'bare page' : 'other'} ` +
    `${median(b).toFixed(1)} ms over ${pairs} pairs; ratio median ${median(ratio).toFixed(2)} ` +
    `(min ${Math.min(...ratio).toFixed(2)}, max ${Math.max(...ratio).toFixed(2)})`);
})();
