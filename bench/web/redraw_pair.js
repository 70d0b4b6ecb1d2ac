// SPDX-License-Identifier: MIT
// A redraw in two builds of the page, paired in one browser, run by hand:
//   node bench/web/redraw_pair.js BUILD_A BUILD_B [PAIRS] [moving]
// Batches of 1000 clicks on "Redibujar" (performance.now() around each)
// alternate between the two pages, after 2000 unmeasured clicks in each;
// printed: each build's median per click, and the median, least and
// greatest of the pairs' ratios A/B. With "moving", VRP x changes before
// every click, so that each redraw draws other pixels.
'use strict';
const path = require('node:path');
const puppeteer = require(path.join(__dirname, '..', '..', 'node_modules', 'puppeteer-core'));
const [a, b] = process.argv.slice(2, 4).map((f) => path.resolve(f));
const pairs = Number(process.argv[4] || 30);
const moving = process.argv[5] === 'moving';
const median = (xs) => { const s = [...xs].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
(async () => {
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  const open = async (folder) => {
    const p = await browser.newPage();
    await p.goto('file://' + path.join(folder, 'index.html'));
    await p.evaluate(() => window.miradorPage.ready);
    return p;
  };
  const pa = await open(a), pb = await open(b);
  const batch = (p, n) => p.evaluate((n, moving) => {
    const button = document.getElementById('Button1');
    const field = document.getElementById('Edit1');
    const t0 = performance.now();
    for (let k = 0; k < n; k++) {
      if (moving) field.value = k % 2 === 0 ? '16.25' : '16';
      button.click();
    }
    return (performance.now() - t0) * 1000 / n;
  }, n, moving);
  await batch(pa, 2000); await batch(pb, 2000);
  const ra = [], rb = [], ratio = [];
  for (let i = 0; i < pairs; i++) {
    const x = await batch(pa, 1000), y = await batch(pb, 1000);
    ra.push(x); rb.push(y); ratio.push(x / y);
  }
  console.log(`A ${median(ra).toFixed(2)} us, B ${median(rb).toFixed(2)} us, A/B median ${median(ratio).toFixed(3)} (min ${Math.min(...ratio).toFixed(3)}, max ${Math.max(...ratio).toFixed(3)})`);
  await browser.close();
})();
