// SPDX-License-Identifier: MIT
// A drag of the scene in the page with "Etapas" open (following the
// redraws as it does for a user) beside the same drag with it closed,
// paired in one browser, run by hand:
//   node bench/web/stages_drag_pair.js BUILD [PAIRS] [MOVES] [PER_FRAME|every]
// Each pair drags MOVES pointer moves (120 unless given) across the scene,
// each orbiting the camera and redrawing, then the same with "Etapas"
// closed (after unmeasured drags of each). The moves come as a pointer
// sends them: PER_FRAME (1 unless given; 2 for a pointer at twice the
// screen's rate) in each of the screen's frames, "Etapas" following the
// last redraw of each frame. With "every", all the moves come at once and
// "Etapas" is brought up to date after each (the worst case). A drag is
// timed from its press to the first frame after its release: its wall
// time, and the time the page's main thread was busy in it (scripts,
// layout, painting), as the browser counts it. Printed: each case's
// medians per drag and per move, and the median, least and greatest of the
// pairs' ratios open/closed, busy and wall.
'use strict';
const path = require('node:path');
const puppeteer = require(path.join(__dirname, '..', '..', 'node_modules', 'puppeteer-core'));
const folder = path.resolve(process.argv[2] || 'build/web');
const pairs = Number(process.argv[3] || 20);
const moves = Number(process.argv[4] || 120);
const every = process.argv[5] === 'every';
const perFrame = every ? moves : Math.max(1, Number(process.argv[5] || 1));
const median = (xs) => { const s = [...xs].sort((x, y) => x - y); return s[Math.floor(s.length / 2)]; };
(async () => {
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  const page = await browser.newPage();
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto('file://' + path.join(folder, 'index.html'));
  await page.evaluate(() => window.miradorPage.ready);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const drag = async (open, n) => {
    await page.evaluate((open) => {
      const stages = document.getElementById('Etapas');
      if (open && !stages.open) window.miradorPage.stages();
      if (!open && stages.open) document.getElementById('EtapasClose').click();
      return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    }, open);
    const before = await busy();
    const wall = await page.evaluate(async (n, every, perFrame) => {
      const scene = document.getElementById('Scene');
      const r = scene.getBoundingClientRect();
      let x = r.left + r.width / 2;
      let y = r.top + r.height / 2;
      const send = (type) => scene.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 1,
        pointerType: 'mouse', button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: y,
        isPrimary: true }));
      const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
      const t0 = performance.now();
      send('pointerdown');
      for (let k = 0; k < n; k++) {
        x += Math.floor(k / 30) % 2 === 0 ? 3 : -3;
        y += Math.floor(k / 15) % 2 === 0 ? 1 : -1;
        send('pointermove');
        if (every && window.miradorPage.flushStages) window.miradorPage.flushStages();
        if (!every && (k + 1) % perFrame === 0) await frame();
      }
      send('pointerup');
      await frame();
      return performance.now() - t0;
    }, n, every, perFrame);
    return { wall, busy: (await busy() - before) * 1000 };
  };
  for (let i = 0; i < 3; i++) { await drag(true, moves); await drag(false, moves); }
  const open = [], closed = [], ratio = [], busyRatio = [];
  for (let i = 0; i < pairs; i++) {
    const a = await drag(true, moves), b = await drag(false, moves);
    open.push(a); closed.push(b); ratio.push(a.wall / b.wall); busyRatio.push(a.busy / b.busy);
  }
  const line = (name, xs) => {
    const wall = median(xs.map((d) => d.wall)), b = median(xs.map((d) => d.busy));
    return `${name} wall ${wall.toFixed(1)} ms a drag (${(wall / moves).toFixed(3)} ms a move, ` +
      `${(moves * 1000 / wall).toFixed(0)} redraws a second), busy ${b.toFixed(1)} ms (${(b / moves).toFixed(3)} ms a move)`;
  };
  const spread = (xs) => `${median(xs).toFixed(3)} (min ${Math.min(...xs).toFixed(3)}, max ${Math.max(...xs).toFixed(3)})`;
  console.log(line('open  ', open));
  console.log(line('closed', closed));
  console.log(`open/closed busy ${spread(busyRatio)}, wall ${spread(ratio)}; ${pairs} pairs of ${moves} moves, ` +
    (every ? 'Etapas forced after each' : `${perFrame} a frame`));
  await browser.close();
})();
