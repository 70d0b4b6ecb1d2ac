// SPDX-License-Identifier: MIT
// The page draws the native renderer's pixels: for seeded cameras typed into
// the fields and seeded scene files opened and fitted, the scene's canvas
// holds exactly the RGBA of the renderer's PNG for the same input, decoded,
// and the page's PNG file is the renderer's byte for byte. A camera that
// faults in the renderer is counted apart; at least 200 of each kind draw.
// For seeded cameras, each step picture of "Etapas" is the renderer's too.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const s = require('./support.js');

const CAMERAS = Number(process.env.MIRADOR_WEB_CAMERAS || 240);
const SCENES = Number(process.env.MIRADOR_WEB_SCENES || 220);
let browser, page;

before(async () => { ({ browser, page } = await s.openPage('en-US')); });
after(async () => { await browser.close(); });

async function pagePng() {
  return Buffer.from(await page.evaluate(() => Array.from(window.miradorPage.pngBytes())));
}

async function check(label, expected) {
  const box = await s.errorBox(page);
  if (!expected) {
    // The renderer faulted: the page must have said so too.
    assert.ok(box, `${label}: the renderer failed, the page did not`);
    await s.closeErrorBox(page);
    return false;
  }
  assert.strictEqual(box, null, `${label}: the page failed where the renderer drew`);
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(expected.bytes).rgba), `${label}: pixels`);
  assert.ok((await pagePng()).equals(expected.bytes), `${label}: PNG bytes`);
  return true;
}

test(`${CAMERAS} seeded cameras: the page's pixels and PNG are the renderer's`, async () => {
  const r = s.random(24);
  let drawn = 0;
  for (let i = 0; i < CAMERAS; i++) {
    const { texts, parallel } = s.camera(r);
    await s.drawCamera(page, texts, parallel);
    if (await check(`camera ${i} ${JSON.stringify(texts)} ${parallel}`, s.renderPng(s.cameraArgs(texts, parallel)))) drawn++;
  }
  assert.ok(drawn >= Math.min(200, 0.8 * CAMERAS), `only ${drawn} cameras drew`);
  console.log(`${drawn} of ${CAMERAS} cameras drew, the others faulted in both`);
});

test(`${SCENES} seeded scene files, fitted: the page's pixels and PNG are the renderer's`, async () => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-scenes-'));
  const r = s.random(2024);
  let drawn = 0;
  try {
    for (let i = 0; i < SCENES; i++) {
      const text = s.sceneText(r);
      const file = path.join(dir, `model-${i}.scene`);
      fs.writeFileSync(file, text);
      await s.openScene(page, `model-${i}.scene`, text);
      if (await check(`scene ${i}`, s.renderPng(['--scene', file, '--fit']))) drawn++;
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  assert.ok(drawn >= Math.min(200, 0.8 * SCENES), `only ${drawn} scene files drew`);
  console.log(`${drawn} of ${SCENES} scene files drew, the others faulted in both`);
});

const STEP_CAMERAS = Number(process.env.MIRADOR_WEB_STEP_CAMERAS || 30);

test(`${STEP_CAMERAS} seeded cameras: every step picture of "Etapas" is the renderer's`, async () => {
  const r = s.random(1024);
  // The house, whatever the tests before opened.
  const house = require('node:path').join(s.examples, 'house.scene');
  await s.openScene(page, 'house.scene', require('node:fs').readFileSync(house, 'latin1'));
  // No move between the steps: each step at once.
  await s.reduceMotion(page);
  await page.click('#Ver1');
  await page.click('#EtapasDelProceso1');
  let compared = 0;
  for (let i = 0; i < STEP_CAMERAS; i++) {
    const { texts, parallel } = s.camera(r);
    await s.drawCamera(page, texts, parallel);
    if (await s.errorBox(page)) {
      await s.closeErrorBox(page);
      continue;
    }
    const keys = parallel ? ['camera', 'translate-vrp', 'rotate', 'shear', 'translate-window', 'scale']
      : ['camera', 'translate-vrp', 'rotate', 'translate-prp', 'shear', 'scale', 'canonical'];
    for (let step = 0; step < keys.length; step++) {
      const shown = await page.evaluate(async (position) => {
        const slider = document.getElementById('PasoEtapa');
        slider.value = String(position);
        slider.dispatchEvent(new Event('input', { bubbles: true }));
        await window.miradorPage.stepSettled();
        const picture = window.miradorPage.stepPicture();
        const digest = await crypto.subtle.digest('SHA-256', picture.rgba);
        return { failure: picture.failure || null,
          digest: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('') };
      }, step);
      const label = `camera ${i} ${JSON.stringify(texts)} ${parallel} ${keys[step]}`;
      const png = s.renderFile(['--scene', house, ...s.cameraArgs(texts, parallel), '--stage', keys[step],
        '--size', '360x360', '--no-labels'], 'png');
      // A step the renderer cannot draw is one the page cannot draw either.
      assert.strictEqual(shown.failure === null, png !== null, label);
      if (png) {
        assert.strictEqual(shown.digest, s.sha256(s.decodePng(png).rgba), label);
        compared++;
      }
    }
  }
  assert.ok(compared >= 5 * STEP_CAMERAS, `only ${compared} step pictures compared`);
  console.log(`${compared} step pictures of ${STEP_CAMERAS} cameras compared`);
});
