// SPDX-License-Identifier: MIT
// "Ver > Modo presentación" in the page: the panel, the scene and "Etapas"
// side by side on a projector's 1024 x 768, none over another, the step
// picture in larger labels and heavier lines; and the factor's matrix copied
// from its menu as LaTeX and as tab-separated numbers.
'use strict';

const assert = require('node:assert');
const { test, after } = require('node:test');
const { openPage } = require('./support');

let browser, page;
after(async () => { if (browser) await browser.close(); });

// The windows' boxes [left, top, right, bottom], the picture's font size,
// how many of its pixels are not the background, and the entry's state.
async function arrangement(p) {
  return p.evaluate(() => {
    const box = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    const picture = window.miradorPage.stepPicture();
    let inked = 0;
    for (let i = 0; i < picture.rgba.length; i += 4) {
      if (picture.rgba[i] !== 0xef || picture.rgba[i + 1] !== 0xef || picture.rgba[i + 2] !== 0xef) inked++;
    }
    const stages = document.getElementById('Etapas');
    return {
      windows: [box('Form1'), box('Form2'), box('Etapas')],
      fontSize: picture.fontSize, width: picture.width, inked, labels: picture.labels.map((l) => l.box),
      checked: document.getElementById('ModoPresentacion1').getAttribute('aria-checked'),
      scrolls: stages.scrollHeight > stages.clientHeight,
      world: document.getElementById('StageWorld').getClientRects().length,
      factorHeight: document.getElementById('FactorPaso').getBoundingClientRect().height,
      text: parseFloat(getComputedStyle(document.getElementById('TituloPaso')).fontSize),
      steps: ['PasoEtapa', 'TituloPaso', 'EtapaPaso', 'FactorPaso', 'NumerosExactos', 'GuardarTraza'].map(box),
      captionWhole: document.getElementById('TituloPaso').scrollHeight <= document.getElementById('TituloPaso').clientHeight,
    };
  });
}

const disjoint = (a, b) => a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];

test('at 1024 x 768 the presentation shows the three windows side by side, larger, and ends as it began', async () => {
  ({ browser, page } = await openPage('es-ES', { width: 1024, height: 768 }));
  await page.evaluate(() => window.miradorPage.stages());
  const before = await arrangement(page);
  // Even without it, "Etapas" stands beside the scene, narrow, its step
  // view and caption whole on the screen.
  assert.ok(before.windows.slice(0, 2).every((w) => disjoint(w, before.windows[2])), JSON.stringify(before.windows));
  assert.ok(before.steps.every((b) => b[0] >= 0 && b[1] >= 0 && b[2] <= 1024 && b[3] <= 768), JSON.stringify(before.steps));
  assert.ok(before.captionWhole);
  // Through the menu, as a user turns it on.
  await page.click('#Ver1');
  await page.click('#ModoPresentacion1');
  const shown = await arrangement(page);
  assert.strictEqual(shown.checked, 'true');
  const [panel, scene, stages] = shown.windows;
  for (const w of shown.windows) assert.ok(w[0] >= 0 && w[1] >= 0 && w[2] <= 1024 && w[3] <= 768, JSON.stringify(shown.windows));
  assert.ok(disjoint(panel, scene) && disjoint(panel, stages) && disjoint(scene, stages), JSON.stringify(shown.windows));
  assert.ok(!shown.scrolls, 'the step view, its matrix and the legend fit without scrolling');
  assert.strictEqual(shown.world, 0, 'the world picture gives its room to the step');
  // The factor's matrix under the picture, its four rows whole.
  assert.ok(shown.factorHeight >= 4 * 19, `the factor is ${shown.factorHeight} px high`);
  // Labels as large as the mode's text, which is larger than the usual.
  assert.ok(shown.text > before.text, `${shown.text} > ${before.text}`);
  assert.ok(shown.fontSize >= Math.round(shown.text) && shown.fontSize > before.fontSize, JSON.stringify([shown.fontSize, before.fontSize]));
  // Heavier lines: more of the picture inked, per pixel of its area (3 px
  // lines over the 2 px of a picture of this side, where they cross).
  assert.ok(shown.inked / shown.width ** 2 > 1.2 * before.inked / before.width ** 2, JSON.stringify([shown.inked, before.inked]));
  // Every label inside the picture, none over another.
  for (const [i, a] of shown.labels.entries()) {
    assert.ok(a[0] >= 0 && a[1] >= 0 && a[0] + a[2] <= shown.width && a[1] + a[3] <= shown.width, JSON.stringify(a));
    for (const b of shown.labels.slice(i + 1)) {
      assert.ok(disjoint([a[0], a[1], a[0] + a[2], a[1] + a[3]], [b[0], b[1], b[0] + b[2], b[1] + b[3]]), JSON.stringify([a, b]));
    }
  }
  // Off again: the usual "Etapas", its picture the same as before.
  await page.click('#Ver1');
  await page.click('#ModoPresentacion1');
  const back = await arrangement(page);
  assert.strictEqual(back.checked, 'false');
  assert.deepStrictEqual([back.fontSize, back.width, back.inked, back.world], [before.fontSize, before.width, before.inked, before.world]);
  // Closing "Etapas" ends the presentation.
  await page.evaluate(() => window.miradorPage.presentation(true));
  await page.click('#EtapasClose');
  // (The dialog's "close" event comes in a task of its own.)
  await page.waitForFunction(() => document.getElementById('ModoPresentacion1').getAttribute('aria-checked') === 'false',
    { timeout: 5000 });
  assert.strictEqual(await page.$eval('body', (b) => b.classList.contains('presenting')), false);
  assert.deepStrictEqual(page.errors, []);
});

test('the factor\'s menu copies its matrix as LaTeX and as tab-separated numbers, as it is shown', async () => {
  await page.evaluate(() => {
    window.copied = [];
    navigator.clipboard.writeText = (text) => { window.copied.push(text); return Promise.resolve(); };
    window.miradorPage.stages();
  });
  const copy = async (id, keyboard) => {
    if (keyboard) {
      await page.focus('#FactorPaso');
      await page.keyboard.down('Shift');
      await page.keyboard.press('F10');
      await page.keyboard.up('Shift');
    } else {
      await page.click('#FactorPaso', { button: 'right' });
    }
    assert.strictEqual(await page.$eval('#CopiarMenu', (m) => m.hidden), false);
    await page.click('#' + id);
    assert.strictEqual(await page.$eval('#CopiarMenu', (m) => m.hidden), true);
    return page.evaluate(() => window.copied.pop());
  };
  // The factor's rows as the step view shows them (after its "Mpp = ").
  const shownRows = async () => (await page.$eval('#FactorPaso', (e) => e.textContent)).split('\n')
    .map((l) => l.replace(/^.*=/, '').trim().split(/\s+/));
  for (const exact of [false, true]) {
    if (exact) await page.click('#NumerosExactos');
    const rows = await shownRows();
    assert.strictEqual(rows.length, 4);
    const tabbed = await copy('CopiarCsv', exact);
    assert.deepStrictEqual(tabbed.trimEnd().split('\n').map((l) => l.split('\t')), rows);
    const latex = await copy('CopiarLatex', !exact);
    assert.strictEqual(latex.trimEnd(), ['\\begin{bmatrix}', ...rows.map((r, i) => r.join(' & ') + (i < 3 ? ' \\\\' : '')), '\\end{bmatrix}'].join('\n'));
  }
  // The world before any factor: nothing to copy.
  await page.evaluate(() => { const s = document.getElementById('PasoEtapa'); s.value = '0'; s.dispatchEvent(new Event('input')); });
  await page.click('#FactorPaso', { button: 'right' });
  assert.deepStrictEqual(await page.$$eval('#CopiarMenu button', (b) => b.map((e) => e.disabled)), [true, true]);
  await page.keyboard.press('Escape');
  assert.deepStrictEqual(page.errors, []);
});

test('the slider moves from one step to the next by frames, and "Sin animación" without them', async () => {
  const framesAfterStep = (position) => page.evaluate((position) => {
    let frames = 0;
    const ask = window.requestAnimationFrame;
    window.requestAnimationFrame = (f) => { frames++; return ask(f); };
    const s = document.getElementById('PasoEtapa');
    s.value = String(position);
    s.dispatchEvent(new Event('input'));
    window.requestAnimationFrame = ask;
    return frames;
  }, position);
  await page.evaluate(() => window.miradorPage.stages());
  assert.strictEqual(await page.$eval('#SinAnimacion', (c) => c.checked), false);
  await framesAfterStep(4);
  await page.evaluate(() => window.miradorPage.stepSettled());
  assert.ok(await framesAfterStep(5) > 0, 'a step moves by frames');
  await page.evaluate(() => window.miradorPage.stepSettled());
  await page.click('#SinAnimacion');
  assert.strictEqual(await framesAfterStep(4), 0);
  assert.deepStrictEqual(page.errors, []);
});
