// SPDX-License-Identifier: MIT
// The page's figures in headless Chromium, run by hand:
//   node bench/web/page_figures.js BUILD_WEB_FOLDER [ROUNDS] [REDRAW_COMMAND_BENCH]
// - a redraw: from the click on "Redibujar" to the drawn picture (the click
//   handler reads the fields, the module draws, putImageData copies the
//   pixels that changed), performance.now() around batches of 20 synchronous
//   clicks, median of ROUNDS batches (default 100); for the house and for
//   examples/grid100.scene (100 vertices, 100 edges). The first figure is
//   the median of the first five batches of a page just loaded (for
//   grid100, just opened in that page), which runs much of the module as
//   the browser's baseline compiler made it; the main one
//   comes after 1000 unmeasured clicks, once the browser has optimized the
//   functions that run most. Beside it, the same with the camera changed
//   before every click (VRP x alternating between its value and a quarter
//   more), so that every redraw draws other pixels and copies them;
// - page load to the first drawing (performance.now() at the first drawing,
//   from the navigation's start), median of 15 loads;
// - the module's size, as it is loaded (WebAssembly embedded in base64).
// With the desktop's redraw_command_bench (build/bin/redraw_command_bench),
// the page's redraws and the desktop's redraw command (offscreen) run in
// five interleaved pairs, and each pair's ratio is printed.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const puppeteer = require(path.join(__dirname, '..', '..', 'node_modules', 'puppeteer-core'));

const folder = path.resolve(process.argv[2] || 'build-web');
const rounds = Number(process.argv[3] || 100);
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// Batches of 20 clicks, in milliseconds per click: {first, steady, moving}.
async function redraws(page) {
  return page.evaluate((n) => {
    const button = document.getElementById('Button1');
    const field = document.getElementById('Edit1');
    const value = field.value;
    const other = String(Number(value.replace(',', '.')) + 0.25).replace('.', value.includes(',') ? ',' : '.');
    // performance.now() has a resolution of 0.1 ms in a page that is not
    // cross-origin isolated: each figure is a batch of 20 clicks.
    const batches = (count, moving) => {
      const times = [];
      for (let i = 0; i < count; i++) {
        const t0 = performance.now();
        for (let k = 0; k < 20; k++) {
          if (moving) field.value = k % 2 === 0 ? other : value;
          button.click();
        }
        times.push((performance.now() - t0) / 20);
      }
      field.value = value;
      return times;
    };
    const first = batches(5, false);
    for (let i = 0; i < 1000; i++) button.click();
    return { first, steady: batches(n, false), moving: batches(n, true) };
  }, rounds);
}

const { execFileSync } = require('node:child_process');
const desktopBench = process.argv[4];

// The desktop's redraw command, house and grid100, in microseconds.
function desktop() {
  const out = execFileSync(desktopBench, [path.join(__dirname, '..', '..', 'examples', 'grid100.scene'),
    '--benchmark_repetitions=3', '--benchmark_report_aggregates_only=true'],
  { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const figure = (name) => Number(new RegExp(`${name}_median\\s+([0-9.]+) us`).exec(out)[1]);
  return { house: figure('redraw_command/house'), grid100: figure('redraw_command/grid100'),
    moving: { house: figure('redraw_command_moving/house'), grid100: figure('redraw_command_moving/grid100') } };
}

(async () => {
  const browser = await puppeteer.launch({ executablePath: process.env.MIRADOR_CHROMIUM || '/usr/bin/chromium',
    headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  const url = 'file://' + path.join(folder, 'index.html');
  const loads = [];
  for (let i = 0; i < 15; i++) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.evaluate(() => window.miradorPage.ready);
    loads.push(await page.evaluate(() => window.miradorPage.timings.loadToFirstDrawing));
    await page.close();
  }
  const grid = fs.readFileSync(path.join(__dirname, '..', '..', 'examples', 'grid100.scene'), 'latin1');
  async function pageRedraws() {
    const page = await browser.newPage();
    await page.goto(url);
    await page.evaluate(() => window.miradorPage.ready);
    const figures = (r) => ({ first: 1000 * median(r.first), steady: 1000 * median(r.steady),
      moving: 1000 * median(r.moving) });
    const house = figures(await redraws(page));
    await page.evaluate((t) => window.miradorPage.openFile(new File([t], 'grid100.scene')), grid);
    const grid100 = figures(await redraws(page));
    await page.close();
    return { house: house.steady, grid100: grid100.steady, all: { house, grid100 } };
  }
  const alone = await pageRedraws();
  const pairs = [];
  if (desktopBench) {
    for (let i = 0; i < 5; i++) pairs.push({ page: await pageRedraws(), desktop: desktop() });
  }
  await browser.close();
  // The module a served page downloads: its script and its WebAssembly.
  const module = ['mirador3d-module.js', 'mirador3d-module.wasm']
    .reduce((sum, f) => sum + fs.statSync(path.join(folder, f)).size, 0);
  for (const [name, f, first] of [['house', alone.all.house, 'just loaded'],
    ['grid100 (100/100)', alone.all.grid100, 'just opened']]) {
    console.log(`redraw, ${name}: median ${f.steady.toFixed(1)} us over ${rounds} batches ` +
      `(${first}: ${f.first.toFixed(1)} us; camera changed every time: ${f.moving.toFixed(1)} us)`);
  }
  for (const [i, p] of pairs.entries()) {
    console.log(`pair ${i + 1}: house page ${p.page.house.toFixed(1)} us, desktop ${p.desktop.house.toFixed(1)} us, ` +
      `ratio ${(p.page.house / p.desktop.house).toFixed(2)}; grid100 page ${p.page.grid100.toFixed(1)} us, ` +
      `desktop ${p.desktop.grid100.toFixed(1)} us, ratio ${(p.page.grid100 / p.desktop.grid100).toFixed(2)}`);
    const m = p.page.all;
    console.log(`        camera changed every time: house page ${m.house.moving.toFixed(1)} us, desktop ` +
      `${p.desktop.moving.house.toFixed(1)} us, ratio ${(m.house.moving / p.desktop.moving.house).toFixed(2)}; ` +
      `grid100 page ${m.grid100.moving.toFixed(1)} us, desktop ${p.desktop.moving.grid100.toFixed(1)} us, ` +
      `ratio ${(m.grid100.moving / p.desktop.moving.grid100).toFixed(2)}`);
  }
  console.log(`page load to first drawing: median ${median(loads).toFixed(1)} ms over ${loads.length} loads`);
  console.log(`module: ${(module / 1024).toFixed(0)} KiB (mirador3d-module.js and mirador3d-module.wasm)`);
})();
