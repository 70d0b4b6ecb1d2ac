// SPDX-License-Identifier: MIT
// A drag of the scene in the page with "Etapas" open (following every
// redraw) beside the same drag with it closed, paired in one browser, run by
// hand:
//   node bench/web/stages_drag_pair.js BUILD [PAIRS] [MOVES] [frames]
// Each pair drags MOVES pointer moves (120 unless given) across the scene,
// each orbiting the camera and redrawing, with "Etapas" open and brought up
// to date after every move (as if each came a frame after the one before),
// then the same with it closed (after unmeasured drags of each); a drag is
// timed from its press to the first frame after its release. With "frames"
// "Etapas" follows as the page does in a burst: the last redraw of each
// frame. Printed: each case's median per drag and per move, its redraws a
// second, and the median, least and greatest of the pairs' ratios
// open/closed.
'use strict';
const path = require('node:path');
const puppeteer = require(path.join(__dirname, '..', '..', 'node_modules', 'puppeteer-core'));
const folder = path.resolve(process.argv[2] || 'build/web');
const pairs = Number(process.argv[3] || 20);
const moves = Number(process.argv[4] || 120);
const every = process.argv[5] !== 'frames';
const median = (xs) => { const s = [...xs].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
(async () => {
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto('file://' + path.join(folder, 'index.html'));
  await page.evaluate(() => window.miradorPage.ready);
  const drag = (open, n) => page.evaluate(async (open, n, every) => {
    const stages = document.getElementById('Etapas');
    if (open && !stages.open) window.miradorPage.stages();
    if (!open && stages.open) document.getElementById('EtapasClose').click();
    const scene = document.getElementById('Scene');
    const r = scene.getBoundingClientRect();
    let x = r.left + r.width / 2;
    let y = r.top + r.height / 2;
    const send = (type) => scene.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 1, pointerType: 'mouse',
      button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: y, isPrimary: true }));
    const t0 = performance.now();
    send('pointerdown');
    for (let k = 0; k < n; k++) {
      x += Math.floor(k / 30) % 2 === 0 ? 3 : -3;
      y += Math.floor(k / 15) % 2 === 0 ? 1 : -1;
      send('pointermove');
      if (every && window.miradorPage.flushStages) window.miradorPage.flushStages();
    }
    send('pointerup');
    await new Promise((resolve) => requestAnimationFrame(() => resolve()));
    return performance.now() - t0;
  }, open, n, every);
  for (let i = 0; i < 3; i++) { await drag(true, moves); await drag(false, moves); }
  const open = [], closed = [], ratio = [];
  for (let i = 0; i < pairs; i++) {
    const a = await drag(true, moves), b = await drag(false, moves);
    open.push(a); closed.push(b); ratio.push(a / b);
  }
  const line = (name, xs) => `${name} ${median(xs).toFixed(1)} ms a drag, ${(median(xs) / moves).toFixed(3)} ms a move, ` +
    `${(moves * 1000 / median(xs)).toFixed(0)} redraws a second`;
  console.log(line('open  ', open));
  console.log(line('closed', closed));
  console.log(`open/closed median ${median(ratio).toFixed(3)} (min ${Math.min(...ratio).toFixed(3)}, max ${Math.max(...ratio).toFixed(3)}), ${pairs} pairs of ${moves} moves`);
  await browser.close();
})();
