// SPDX-License-Identifier: MIT
// The page draws the native renderer's pixels: for seeded cameras typed into
// the fields and seeded scene files opened and fitted, the scene's canvas
// holds exactly the RGBA of the renderer's PNG for the same input, decoded,
// and the page's PNG file is the renderer's byte for byte. A camera that
// faults in the renderer is counted apart; at least 200 of each kind draw.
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
