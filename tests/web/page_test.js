// SPDX-License-Identifier: MIT
// The page in headless Chromium: the house at start in two languages, the
// error box for bad texts and faults with the field focused after it, a
// scene file through the file picker, the saved PNG, the keyboard and
// "Etapas".
'use strict';

const { test, before, after, beforeEach } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support.js');

let browser, page;
const house = s.renderPng([]);

before(async () => { ({ browser, page } = await s.openPage('en-US')); });
after(async () => { await browser.close(); });
beforeEach(async () => { if (page && await s.errorBox(page)) await s.closeErrorBox(page); });

async function initialCamera() {
  if (await s.errorBox(page)) await s.closeErrorBox(page);
  await page.click('#Ver1');
  await page.click('#CamaraInicial1');
}

async function fieldValues() {
  return page.evaluate(() => Array.from({ length: 18 }, (_, i) => document.getElementById('Edit' + (i + 1)).value));
}

test('the house is drawn at start, with the pixels of the renderer', async () => {
  assert.deepStrictEqual(await fieldValues(),
    ['16', '0', '54', '1', '0', '1', '0', '1', '0', '0', '25', '28.28', '1', '-29', '-20', '-5', '20', '35']);
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(house.bytes).rgba));
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'Button1');
  // Each field's tooltip names its parameter and shows its text.
  assert.strictEqual(await page.$eval('#Edit12', (e) => e.title),
    'PRP z: punto de referencia de proyección, coordenada n\n28.28');
  assert.deepStrictEqual(page.errors, []);
});

test('in Spanish the fields use the decimal comma and the house is the same', async () => {
  const spanish = await s.openPage('es-ES');
  try {
    assert.strictEqual(await spanish.page.$eval('#Edit12', (e) => e.value), '28,28');
    assert.strictEqual(await s.errorBox(spanish.page), null);
    assert.strictEqual(await s.sceneDigest(spanish.page), s.sha256(s.decodePng(house.bytes).rgba));
    // "28.28" is no number there: the box names the text.
    await spanish.page.$eval('#Edit12', (e) => { e.value = '28.28'; });
    await spanish.page.focus('#Edit12');
    await spanish.page.keyboard.press('Enter');
    assert.deepStrictEqual(await s.errorBox(spanish.page),
      { message: "'28.28' is not a valid floating point value.",
        details: "El texto de PRP z no es un número.\n'28.28' se leería con '.' como separador decimal, pero este sistema usa ','." });
    await s.closeErrorBox(spanish.page);
    // "Etapas" writes its numbers with the comma too, and sets a point's
    // coordinates apart by semicolons.
    await spanish.page.$eval('#Edit12', (e) => { e.value = '28,28'; });
    await spanish.page.click('#Button1');
    await spanish.page.click('#Ver1');
    await spanish.page.click('#EtapasDelProceso1');
    const stages = await spanish.page.evaluate(() => ({
      factor: document.getElementById('FactorPaso').textContent,
      vertex: [...document.querySelectorAll('#EtapasTables table')].find((t) => t.caption.textContent === 'Vértices')
        .tBodies[0].rows[0].cells[2].textContent,
      header: [...document.querySelectorAll('#EtapasTables table')].find((t) => t.caption.textContent === 'Vértices')
        .tHead.rows[0].cells[2].textContent,
    }));
    assert.strictEqual(stages.factor, 'Mpp = 1 0      0      0\n      0 1      0      0\n      0 0 1,9093 0,9093\n' +
      '      0 0     -1      0');
    assert.match(stages.vertex, /^\(-?[0-9,]+; -?[0-9,]+; -?[0-9,]+; 1\)$/);
    assert.strictEqual(stages.header, 'Visión (u; v; n; w)');
  } finally {
    await spanish.browser.close();
  }
});

test('the page\'s table of decimal separators gives what the browser\'s number format gives', async () => {
  // Every language the number format has data for, alone and with every
  // region (two letters, three digits), then tags the table leaves to the
  // number format: languages it has no data for, scripts, extensions, and
  // tags that are not ones.
  const differences = await page.evaluate(() => {
    const letters = 'abcdefghijklmnopqrstuvwxyz';
    const pairs = [...letters].flatMap((a) => [...letters].map((b) => a + b));
    const triples = pairs.flatMap((p) => [...letters].map((c) => p + c));
    const languages = Intl.NumberFormat.supportedLocalesOf([...pairs, ...triples], { localeMatcher: 'lookup' })
      .filter((tag) => /^[a-z]+$/.test(tag));
    const regions = pairs.map((r) => r.toUpperCase()).concat(Array.from({ length: 1000 }, (_, n) => String(n).padStart(3, '0')));
    const tags = languages.flatMap((l) => [l].concat(regions.map((r) => l + '-' + r)))
      .concat(['eu', 'gsw-CH', 'xx', 'xx-ES', 'es-mx', 'ES-MX', 'sr-Latn', 'zh-Hant-TW', 'de-CH-1996', 'ar-EG-u-nu-latn',
        'en-US-u-nu-arab', 'x-private', 'i-klingon', 'iw', 'es_ES', '12', '']);
    const numberFormat = (tag) => {
      try {
        const part = new Intl.NumberFormat(tag || 'en').formatToParts(1.5).find((p) => p.type === 'decimal');
        return part ? part.value : '.';
      } catch (e) {
        return '.';
      }
    };
    return tags.filter((t) => miradorSeparatorOf(t) !== numberFormat(t)).map((t) => [t, miradorSeparatorOf(t), numberFormat(t)]);
  });
  assert.deepStrictEqual(differences, []);
});

test('bad texts and faults: the error box and the field focused after it', async () => {
  const cases = [
    { set: { 1: 'abc' }, message: "'abc' is not a valid floating point value.", details: 'El texto de VRP x no es un número.', focus: 'Edit1' },
    { set: { 9: ' ' }, message: "' ' is not a valid floating point value.", details: 'El texto de VUP z no es un número.', focus: 'Edit9' },
    { set: { 14: '1,5' }, message: "'1,5' is not a valid floating point value.", details: "El texto de B no es un número.\n'1,5' se leería con ',' como separador decimal, pero este sistema usa '.'.", focus: 'Edit14' },
    { set: { 13: '1e400' }, message: 'Floating point overflow.', details: /^F tiene un número mayor que el mayor número representable/, focus: 'Edit13' },
    { set: { 4: '0', 5: '0', 6: '0' }, message: 'Invalid floating point operation.', details: /^VPN \(0, 0, 0\) tiene longitud cero/, focus: 'Edit4' },
    { set: { 15: '20' }, message: 'Floating point division by zero.', details: 'u-min y u-max valen los dos 20: la ventana no tiene anchura.', focus: 'Edit15' },
  ];
  for (const c of cases) {
    await initialCamera();
    const before = await s.sceneDigest(page);
    await page.evaluate((set) => {
      for (const [n, text] of Object.entries(set)) document.getElementById('Edit' + n).value = text;
    }, c.set);
    await page.click('#Button1');
    const box = await s.errorBox(page);
    assert.ok(box, JSON.stringify(c.set));
    assert.strictEqual(box.message, c.message);
    if (c.details instanceof RegExp) assert.match(box.details, c.details);
    else assert.strictEqual(box.details, c.details);
    // The box is modal: the fields cannot be reached while it is open.
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'ErrorOk');
    await s.closeErrorBox(page);
    await page.waitForFunction((id) => document.activeElement.id === id, { timeout: 2000 }, c.focus);
    if (c.message.includes('not a valid')) {
      // A rejected text erases and draws nothing.
      assert.strictEqual(await s.sceneDigest(page), before, JSON.stringify(c.set));
    }
  }
  // A text of 5,000 digits: the box shows its start and end, the whole
  // text under "Mostrar los detalles...".
  await initialCamera();
  const long = '1'.repeat(2500) + 'x' + '2'.repeat(2500);
  await page.$eval('#Edit2', (e, t) => { e.value = t; }, long);
  await page.click('#Button1');
  const box = await s.errorBox(page);
  assert.ok(box.message.length < 100, box.message);
  assert.match(box.message, /^'1+…2+' is not a valid floating point value\.$/);
  assert.ok(await page.$eval('#ErrorWholeText', (e) => e.textContent.includes(`'${'1'.repeat(2500)}x`)));
  const width = await page.$eval('#ErrorBox', (e) => e.getBoundingClientRect().width);
  assert.ok(width <= 600, String(width));
  await s.closeErrorBox(page);
  await initialCamera();
  assert.strictEqual(await s.errorBox(page), null);
});

test('a scene file opened through the file picker is fitted and drawn as the renderer draws it', async (t) => {
  // The house again afterwards, for the tests after this one.
  t.after(async () => {
    await s.openScene(page, 'house.scene', fs.readFileSync(path.join(s.examples, 'house.scene'), 'latin1'));
    await initialCamera();
  });
  const file = path.join(s.examples, 'cube.scene');
  const [chooser] = await Promise.all([page.waitForFileChooser(), (async () => {
    await page.click('#Archivo1');
    await page.click('#Abrir1');
  })()]);
  await chooser.accept([file]);
  const expected = s.renderPng(['--scene', file, '--fit']);
  await page.waitForFunction(() => document.getElementById('Edit3').value !== '54');
  // The fitted texts, as the renderer's --fit writes them.
  const fitted = Object.fromEntries(expected.stderr.trim().split('\n').filter((l) => l.includes('='))
    .map((l) => l.split('=')));
  const values = await fieldValues();
  const names = ['vrp.x', 'vrp.y', 'vrp.z', 'vpn.x', 'vpn.y', 'vpn.z', 'vup.x', 'vup.y', 'vup.z', 'prp.x', 'prp.y',
    'prp.z', 'front', 'back', 'umin', 'vmin', 'umax', 'vmax'];
  names.forEach((name, i) => { if (name in fitted) assert.strictEqual(values[i], fitted[name], name); });
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(expected.bytes).rgba));
  // "Ajustar al modelo" after the camera was changed: the fit again.
  await s.drawCamera(page, ['16', '0', '54', '1', '0', '1', '0', '1', '0', '0', '25', '28.28', '1', '-29',
    '-20', '-5', '20', '35'], true);
  await page.click('#Ver1');
  await page.click('#AjustarAlModelo1');
  assert.deepStrictEqual(await fieldValues(), values);
  assert.strictEqual(await page.$eval('#RadioGroup1Item0', (e) => e.checked), true);
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(expected.bytes).rgba));
  // A file that is no scene: the reader's message, the model kept.
  await s.openScene(page, 'roto.scene', '2\n1 2 3\n4 5 6\n1\n1 9\n');
  assert.deepStrictEqual(await s.errorBox(page), { message: 'La arista 1 del archivo de escena nombra un vértice que no existe.',
    details: "roto.scene, arista 1, línea 5, byte 18: el vértice '9' no está entre los del archivo." });
  await s.closeErrorBox(page);
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(expected.bytes).rgba));
  assert.strictEqual(await page.$eval('#Edit3', (e) => e.value), values[2]);
});

test('a scene file without vertices: no box, the fields stay, nothing is drawn', async (t) => {
  t.after(async () => {
    await s.openScene(page, 'house.scene', fs.readFileSync(path.join(s.examples, 'house.scene'), 'latin1'));
    await initialCamera();
  });
  const before = await fieldValues();
  await s.openScene(page, 'vacio.scene', '0\n0\n');
  assert.strictEqual(await s.errorBox(page), null);
  assert.deepStrictEqual(await fieldValues(), before);
  const blank = await page.evaluate(() => {
    const d = document.getElementById('Scene').getContext('2d').getImageData(0, 0, 400, 400).data;
    for (let i = 0; i < d.length; i += 4) if (d[i] !== 0xef || d[i + 1] !== 0xef || d[i + 2] !== 0xef) return false;
    return true;
  });
  assert.strictEqual(blank, true);
});

test('a scene file dropped on the page is opened as "Abrir..." opens it, a camera file as "Abrir cámara..."', async (t) => {
  t.after(async () => {
    await s.openScene(page, 'house.scene', fs.readFileSync(path.join(s.examples, 'house.scene'), 'latin1'));
    await initialCamera();
  });
  const file = path.join(s.examples, 'cube.scene');
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'cube.scene'));
    document.getElementById('Scene').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, fs.readFileSync(file, 'latin1'));
  await page.waitForFunction(() => document.getElementById('Edit3').value !== '54');
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(s.renderPng(['--scene', file, '--fit']).bytes).rgba));
  // A camera file dropped is taken as "Abrir cámara..." takes it.
  const camera = path.join(s.examples, 'house.camera');
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'house.camera'));
    document.getElementById('Scene').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, fs.readFileSync(camera, 'latin1'));
  await page.waitForFunction(() => document.getElementById('Edit3').value === '54');
  assert.strictEqual(await s.sceneDigest(page),
    s.sha256(s.decodePng(s.renderPng(['--scene', file, '--camera', camera]).bytes).rgba));
  assert.strictEqual(await s.errorBox(page), null);
});

test('a scene file of 40 MB (a long comment) is read in pieces and drawn as the renderer draws it', async (t) => {
  t.after(async () => {
    await s.openScene(page, 'house.scene', fs.readFileSync(path.join(s.examples, 'house.scene'), 'latin1'));
    await initialCamera();
  });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-long-'));
  try {
    const file = path.join(dir, 'long.scene');
    const cube = fs.readFileSync(path.join(s.examples, 'cube.scene'), 'latin1');
    const lines = cube.split('\n');
    lines[0] += ' ' + 'c'.repeat(40 << 20);
    fs.writeFileSync(file, lines.join('\n'), 'latin1');
    await page.evaluate(async (size, head, tail) => {
      // Built in the page: a 40 MB text through the DevTools protocol would be slow.
      const text = head + ' ' + 'c'.repeat(size) + tail;
      await window.miradorPage.openFile(new File([text], 'long.scene'));
    }, 40 << 20, cube.split('\n')[0], '\n' + cube.split('\n').slice(1).join('\n'));
    assert.strictEqual(await s.errorBox(page), null);
    assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(s.renderPng(['--scene', file, '--fit']).bytes).rgba));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('"Guardar imagen..." downloads the PNG file the renderer writes', async () => {
  const { dir, done } = await s.downloads(page);
  try {
    await s.drawCamera(page, ['10', '5', '40', '1', '0.5', '1', '0', '1', '0', '0', '20', '30', '2', '-30',
      '-25', '-10', '25', '40'], true);
    await page.click('#Archivo1');
    await page.click('#GuardarImagen1');
    const saved = path.join(dir, 'escena.png');
    for (let i = 0; i < 100 && !fs.existsSync(saved); i++) await new Promise((r) => setTimeout(r, 50));
    const expected = s.renderPng(s.cameraArgs(['10', '5', '40', '1', '0.5', '1', '0', '1', '0', '0', '20', '30', '2',
      '-30', '-25', '-10', '25', '40'], true));
    assert.ok(fs.readFileSync(saved).equals(expected.bytes));
  } finally {
    done();
    await initialCamera();
  }
});

test('"Guardar cámara..." downloads the fields as a camera file, and "Abrir cámara..." brings them back', async () => {
  const { dir, done } = await s.downloads(page);
  try {
    const texts = ['10', '5', '40', '1', '0.5', '1', '0', '1', '0', '0', '20', '30', '2', '-30', '-25', '-10', '25', '40'];
    await s.drawCamera(page, texts, true);
    await page.click('#Archivo1');
    await page.click('#GuardarCamara1');
    const saved = path.join(dir, 'camara.camera');
    for (let i = 0; i < 100 && !fs.existsSync(saved); i++) await new Promise((r) => setTimeout(r, 50));
    assert.match(fs.readFileSync(saved, 'utf8'), /^vrp\.x=10$/m);
    assert.match(fs.readFileSync(saved, 'utf8'), /^projection=parallel$/m);
    await initialCamera();
    const [chooser] = await Promise.all([page.waitForFileChooser(), (async () => {
      await page.click('#Archivo1');
      await page.click('#AbrirCamara1');
    })()]);
    await chooser.accept([saved]);
    await page.waitForFunction(() => document.getElementById('Edit1').value === '10');
    assert.deepStrictEqual(await fieldValues(), texts);
    assert.strictEqual(await page.$eval('#RadioGroup1Item1', (e) => e.checked), true);
    assert.strictEqual(await s.sceneDigest(page),
      s.sha256(s.decodePng(s.renderPng(s.cameraArgs(texts, true)).bytes).rgba));
    // A camera file at fault: its Spanish message, and nothing changes.
    await page.evaluate(() => window.miradorPage.openCameraFile(new File(['vrp.x=1\nzoom=2\n'], 'mala.camera')));
    const box = await s.errorBox(page);
    assert.ok(box && box.message.startsWith('mala.camera'), JSON.stringify(box));
    await s.closeErrorBox(page);
    assert.deepStrictEqual(await fieldValues(), texts);
    // The size limit, as the desktop's reader has it: 64 KiB of comment is
    // a camera file (every name at its start-up value), a byte more is none.
    const sized = (size) => page.evaluate((n) => window.miradorPage.openCameraFile(
      new File(['#'.repeat(n - 1) + '\n'], 'grande.camera')), size);
    await sized(64 * 1024 + 1);
    assert.deepStrictEqual(await s.errorBox(page), { message: 'No se puede leer grande.camera: pasa de 64 KiB, y ' +
      'ningún archivo de cámara es tan grande.', details: '' });
    await s.closeErrorBox(page);
    assert.deepStrictEqual(await fieldValues(), texts);
    // A camera file chosen in "Abrir..." is known by its first line,
    // whatever its name, and taken as "Abrir cámara..." takes it.
    await page.evaluate(() => window.miradorPage.openFile(new File(['# Mirador 3D camera\nvrp.x=12\n'], 'vista.txt')));
    assert.strictEqual(await s.errorBox(page), null);
    assert.strictEqual(await page.$eval('#Edit1', (e) => e.value), '12');
    await sized(64 * 1024);
    assert.strictEqual(await s.errorBox(page), null);
    assert.deepStrictEqual(await fieldValues(),
      ['16', '0', '54', '1', '0', '1', '0', '1', '0', '0', '25', '28.28', '1', '-29', '-20', '-5', '20', '35']);
    assert.deepStrictEqual(page.errors, []);
  } finally {
    done();
    await initialCamera();
  }
});

test('the error box is an alert dialog described by its message, the English lines marked as English', async () => {
  const described = async () => {
    const box = await page.$('#ErrorBox');
    const node = await page.accessibility.snapshot({ root: box, interestingOnly: false });
    return { role: node.role, name: node.name, description: node.description,
      lang: await page.$eval('#ErrorText', (e) => e.lang) };
  };
  await initialCamera();
  await page.$eval('#Edit1', (e) => { e.value = 'abc'; });
  await page.click('#Button1');
  assert.deepStrictEqual(await described(), { role: 'alertdialog', name: 'Mirador 3D',
    description: "'abc' is not a valid floating point value. El texto de VRP x no es un número.", lang: 'en' });
  await s.closeErrorBox(page);
  await s.openScene(page, 'roto.scene', '2\n1 2 3\n4 5 6\n1\n1 9\n');
  assert.strictEqual((await described()).lang, 'es');
  await s.closeErrorBox(page);
  await initialCamera();
});

test('after a file\'s error box the focus is back where it was before the command', async (t) => {
  t.after(async () => {
    await s.openScene(page, 'house.scene', fs.readFileSync(path.join(s.examples, 'house.scene'), 'latin1'));
    await initialCamera();
  });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-focus-'));
  try {
    const broken = path.join(dir, 'roto.scene');
    fs.writeFileSync(broken, '2\n1 2 3\n4 5 6\n1\n1 9\n');
    const camera = path.join(dir, 'mala.camera');
    fs.writeFileSync(camera, 'zoom=2\n');
    for (const [focused, entry, file] of [['Button1', '#Abrir1', broken], ['Edit5', '#Abrir1', broken],
      ['Edit7', '#AbrirCamara1', camera]]) {
      await page.focus('#' + focused);
      const [chooser] = await Promise.all([page.waitForFileChooser(), (async () => {
        await page.click('#Archivo1');
        await page.click(entry);
      })()]);
      await chooser.accept([file]);
      await page.waitForFunction(() => document.getElementById('ErrorBox').open);
      await s.closeErrorBox(page);
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), focused, `${focused} ${entry}`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('"Editar": "Deshacer" and "Rehacer" over the cameras drawn, offered when they would do something; ' +
     'Ctrl+Z in a field is the camera\'s', async () => {
  // A fresh page: nothing drawn but the house.
  await page.reload();
  await page.evaluate(() => window.miradorPage.ready);
  const offered = async () => {
    await page.click('#Editar1');
    const can = await page.evaluate(() => [!document.getElementById('Deshacer1').disabled,
      !document.getElementById('Rehacer1').disabled]);
    await page.click('#Editar1');
    return can;
  };
  const ctrl = async (key) => {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
  };
  const house = s.sha256(s.decodePng(s.renderPng([]).bytes).rgba);
  await page.click('#Edit1', { clickCount: 3 });
  await page.keyboard.type('20');
  // Typed, not drawn: undo brings back the texts drawn.
  assert.deepStrictEqual(await offered(), [true, false]);
  await page.focus('#Edit1');
  await ctrl('z');
  assert.strictEqual(await page.$eval('#Edit1', (e) => e.value), '16');
  assert.deepStrictEqual(await offered(), [false, false]);
  await page.click('#Edit1', { clickCount: 3 });
  await page.keyboard.type('20');
  await page.keyboard.press('Enter');
  const twenty = await s.sceneDigest(page);
  assert.notStrictEqual(twenty, house);
  await page.focus('#Edit1');
  await ctrl('z');
  assert.strictEqual(await page.$eval('#Edit1', (e) => e.value), '16');
  assert.strictEqual(await s.sceneDigest(page), house);
  assert.deepStrictEqual(await offered(), [false, true]);
  await ctrl('y');
  assert.strictEqual(await page.$eval('#Edit1', (e) => e.value), '20');
  assert.strictEqual(await s.sceneDigest(page), twenty);
  await page.click('#Editar1');
  await page.click('#Deshacer1');
  assert.strictEqual(await s.sceneDigest(page), house);
  assert.deepStrictEqual(page.errors, []);
  await initialCamera();
});

test('the scene\'s gestures and "Proyecciones clásicas" move the camera as the viewer does, drawn as its texts ' +
     'draw; a whole drag is one step of "Deshacer"', async () => {
  await page.reload();
  await page.evaluate(() => window.miradorPage.ready);
  const start = await fieldValues();
  const drawnAsTexts = async (label) => {
    const texts = await fieldValues();
    const parallel = await page.$eval('#RadioGroup1Item1', (e) => e.checked);
    assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(s.renderPng(s.cameraArgs(texts, parallel)).bytes).rgba),
      label);
    return texts;
  };
  const box = await (await page.$('#Scene')).boundingBox();
  // A drag: three moves, one step.
  await page.mouse.move(box.x + 200, box.y + 200);
  await page.mouse.down();
  for (const [x, y] of [[210, 200], [230, 190], [240, 185]]) await page.mouse.move(box.x + x, box.y + y);
  await page.mouse.up();
  const dragged = await drawnAsTexts('drag');
  assert.notDeepStrictEqual(dragged, start);
  // The wheel, + and the arrow keys, each a step.
  await page.mouse.wheel({ deltaY: -100 });
  const zoomed = await drawnAsTexts('wheel');
  assert.notDeepStrictEqual(zoomed, dragged);
  await page.keyboard.press('ArrowLeft');
  const turned = await drawnAsTexts('arrow');
  assert.notDeepStrictEqual(turned, zoomed);
  await page.keyboard.down('Shift');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.up('Shift');
  const panned = await drawnAsTexts('shift+arrow');
  assert.notDeepStrictEqual(panned, turned);
  // "Deshacer" goes back one gesture at a time; the drag as a whole.
  for (const expected of [turned, zoomed, dragged, start]) {
    await page.click('#Editar1');
    await page.click('#Deshacer1');
    assert.deepStrictEqual(await fieldValues(), expected);
  }
  // A touch screen: one finger orbits; two pan and pinch, the whole touch
  // one step.
  const touch = await page.target().createCDPSession();
  const at = (x, y, id) => ({ x: box.x + x, y: box.y + y, id });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(200, 200, 0)] });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [at(220, 190, 0)] });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const orbited = await drawnAsTexts('one finger');
  assert.notDeepStrictEqual(orbited, start);
  await touch.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(180, 200, 0), at(220, 200, 1)] });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [at(150, 210, 0), at(250, 210, 1)] });
  await touch.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const pinched = await drawnAsTexts('two fingers');
  // The pinch spread the fingers: the window is smaller, around a moved VRP.
  const width = (texts) => Number(texts[16]) - Number(texts[14]);
  assert.ok(width(pinched) < width(orbited), `${width(pinched)} < ${width(orbited)}`);
  assert.notDeepStrictEqual(pinched.slice(0, 3), orbited.slice(0, 3));
  for (const expected of [orbited, start]) {
    await page.click('#Editar1');
    await page.click('#Deshacer1');
    assert.deepStrictEqual(await fieldValues(), expected);
  }
  // A classic projection: its camera fitted to the model, its projection.
  const entries = await page.$$eval('#ProyeccionesClasicas1 button', (b) => b.map((e) => [e.id, e.textContent]));
  assert.strictEqual(entries.length, 11);
  assert.deepStrictEqual(entries[1], ['Proyeccion_top', 'Planta']);
  await page.click('#Ver1');
  await page.click('#Proyeccion_top');
  assert.strictEqual(await page.$eval('#RadioGroup1Item1', (e) => e.checked), true);
  const top = await drawnAsTexts('top');
  assert.notDeepStrictEqual(top, start);
  assert.strictEqual(await s.errorBox(page), null);
  assert.deepStrictEqual(page.errors, []);
  await initialCamera();
});

test('keyboard: Tab from "Redibujar" to the projection and the fields in order and round, Enter redraws', async () => {
  await page.focus('#Button1');
  const order = [];
  for (let i = 0; i < 20; i++) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepStrictEqual(order, ['RadioGroup1Item0'].concat(Array.from({ length: 18 }, (_, i) => 'Edit' + (i + 1)),
    ['Button1']));
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'Edit18');
  // Arrow keys change the projection and redraw at once.
  await page.focus('#RadioGroup1Item0');
  await page.keyboard.press('ArrowDown');
  assert.strictEqual(await page.$eval('#RadioGroup1Item1', (e) => e.checked), true);
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(s.renderPng(['--parallel']).bytes).rgba));
  // Enter in a field reads every field and draws.
  await page.$eval('#Edit1', (e) => { e.value = '20'; });
  await page.focus('#Edit1');
  await page.keyboard.press('Enter');
  const expected = s.renderPng(['--vrp', '20', '0', '54', '--parallel']);
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(expected.bytes).rgba));
  await initialCamera();
});

test('"Etapas del proceso" shows both stages and the tables of the last redraw', async () => {
  await page.click('#Ver1');
  await page.click('#EtapasDelProceso1');
  const shown = await page.evaluate(() => ({
    open: document.getElementById('Etapas').open,
    status: document.getElementById('EtapasStatus').textContent,
    tables: document.querySelectorAll('#EtapasTables table').length,
    inked: ['StageWorld', 'StageNormalized'].map((id) => {
      const d = document.getElementById(id).getContext('2d').getImageData(0, 0, 360, 360).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] !== 0xef || d[i + 1] !== 0xef || d[i + 2] !== 0xef) n++;
      return n;
    }),
  }));
  assert.strictEqual(shown.open, true);
  assert.strictEqual(shown.status, 'Redibujado completo: 10 vértices, 15 aristas.');
  assert.ok(shown.tables >= 3);
  assert.ok(shown.inked[0] > 500 && shown.inked[1] > 500, JSON.stringify(shown.inked));
  // It follows a failed redraw.
  await page.$eval('#Edit4', (e) => { e.value = '0'; });
  await page.$eval('#Edit6', (e) => { e.value = '0'; });
  await page.click('#Button1');
  await s.closeErrorBox(page);
  assert.match(await page.$eval('#EtapasStatus', (e) => e.textContent),
    /^El último redibujado se detuvo por una operación no válida \(el mensaje «Invalid floating point operation\.»\)\. Paso: /);
  // A text that is not a number: nothing was drawn, and "Etapas" says so.
  await page.$eval('#Edit4', (e) => { e.value = 'abc'; });
  await page.click('#Button1');
  await s.closeErrorBox(page);
  assert.strictEqual(await page.$eval('#EtapasStatus', (e) => e.textContent),
    "El último redibujado se detuvo antes de dibujar, al leer los campos, por un texto que no es un número " +
    "(el mensaje «'abc' is not a valid floating point value.»).\nEl texto de VPN x no es un número.");
  await page.click('#EtapasClose');
  await initialCamera();
});

// The step view: moves the slider to `position` as a user's drag does, and
// waits for the move between the steps to end.
async function showStep(position) {
  await page.$eval('#PasoEtapa', (e, p) => {
    e.value = String(p);
    e.dispatchEvent(new Event('input', { bubbles: true }));
  }, position);
  await page.evaluate(() => window.miradorPage.stepSettled());
}

async function shownStep() {
  return page.evaluate(async () => {
    const picture = window.miradorPage.stepPicture();
    const digest = await crypto.subtle.digest('SHA-256', picture.rgba);
    return {
      value: document.getElementById('PasoEtapa').value,
      max: document.getElementById('PasoEtapa').max,
      caption: document.getElementById('TituloPaso').textContent,
      factor: document.getElementById('FactorPaso').textContent,
      size: [picture.width, picture.height],
      labels: picture.labels.map((l) => l.text),
      boxes: picture.labels.map((l) => ({ text: l.text, pixel: [l.x, l.y], box: [l.box[0], l.box[1], l.box[0] + l.box[2], l.box[1] + l.box[3]], leader: l.leader })),
      failure: picture.failure || null,
      digest: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join(''),
    };
  });
}

async function openStages() {
  if (!(await page.$eval('#Etapas', (e) => e.open))) {
    await page.click('#Ver1');
    await page.click('#EtapasDelProceso1');
  }
}

// The renderer's step picture (360 x 360, as the page shows it) decoded.
function stepDigest(key, args = [], observer = ['-35', '30', '1']) {
  const png = s.renderFile([...args, '--stage', key, '--size', '360x360', '--observer', ...observer, '--no-labels'], 'png');
  return s.sha256(s.decodePng(png).rgba);
}

const PERSPECTIVE_STEPS = [
  ['camera', 'el mundo: el modelo, la cámara y los ejes x, y, z'],
  ['translate-vrp', 'tras T(-VRP), traslación de VRP al origen'],
  ['rotate', 'tras R, rotación de u, v, n sobre x, y, z'],
  ['translate-prp', 'tras T(-PRP), traslación del PRP al origen (perspectiva)'],
  ['shear', 'tras SH, inclinación que lleva la recta del PRP al centro de la ventana sobre el eje z'],
  ['scale', 'tras S, escala al volumen canónico: el volumen canónico de perspectiva'],
  ['canonical', 'tras Mpp, de volumen en perspectiva a volumen paralelo: el volumen canónico paralelo que usa el recorte'],
];
const PARALLEL_STEPS = [
  ['camera', 'el mundo: el modelo, la cámara y los ejes x, y, z'],
  ['translate-vrp', 'tras T(-VRP), traslación de VRP al origen'],
  ['rotate', 'tras R, rotación de u, v, n sobre x, y, z'],
  ['shear', 'tras SH, inclinación que lleva la recta del PRP al centro de la ventana sobre el eje z'],
  ['translate-window', 'tras T(-CW, -F), traslación del centro de la ventana y de F al origen (paralela)'],
  ['scale', 'tras S, escala al volumen canónico: el volumen canónico paralelo'],
];
const DEVICE_CAPTION = 'la ventana de dispositivo: los píxeles, con la fila contada hacia abajo';

test('"Etapas": the slider goes through every step, each drawn as the renderer draws it', async () => {
  await initialCamera();
  await openStages();
  // It opens at the last step before the device picture.
  let shown = await shownStep();
  assert.deepStrictEqual([shown.value, shown.max], ['6', '7']);
  assert.strictEqual(await page.$eval('#PasoEtapa', (e) => e.getAttribute('aria-label')), 'Paso del proceso');
  assert.strictEqual(await page.$eval('label[for="PasoEtapa"]', (e) => e.textContent), 'Paso:');
  for (const [projection, steps, args] of [['perspective', PERSPECTIVE_STEPS, []], ['parallel', PARALLEL_STEPS, ['--parallel']]]) {
    if (projection === 'parallel') await page.click('#RadioGroup1Item1');
    const count = steps.length + 1;
    let previous = null;
    for (let i = 0; i < count; i++) {
      await showStep(i);
      shown = await shownStep();
      const label = `${projection} step ${i}`;
      assert.strictEqual(shown.value, String(i), label);
      assert.strictEqual(shown.max, String(steps.length), label);
      assert.strictEqual(shown.failure, null, label);
      if (i < steps.length) {
        assert.strictEqual(shown.caption, `Paso ${i + 1} de ${count}: ${steps[i][1]}`, label);
        assert.deepStrictEqual(shown.size, [360, 360], label);
        assert.strictEqual(shown.digest, stepDigest(steps[i][0], args), label);
        // The labels in the renderer's boxes, as its --stage lays them out.
        const json = JSON.parse(s.renderFile([...args, '--stage', steps[i][0], '--size', '360x360', '--observer', '-35', '30', '1',
          '--language', 'es'], 'json').toString());
        assert.deepStrictEqual(shown.boxes, json.stage.labels.map((l) => ({ text: l.text, pixel: l.pixel, box: l.box, leader: Boolean(l.leader) })), label);
        // The labels in Spanish.
        if (i === 0) assert.ok(shown.labels.includes('VRP') && shown.labels.includes('ventana'), label);
      } else {
        // The device picture is the scene's.
        assert.strictEqual(shown.caption, `Paso ${count} de ${count}: ${DEVICE_CAPTION}`, label);
        assert.deepStrictEqual(shown.size, [400, 400], label);
        assert.strictEqual(shown.digest, s.sha256(s.decodePng(s.renderPng(args).bytes).rgba), label);
        assert.match(shown.factor, /^Viewport = .*   píxel: x = X'\/W', fila = 400 − Y'\/W'\n/, label);
      }
      // Each step draws another picture, a translation too: the frame's
      // axes stay where they are while the model and the camera move.
      if (previous) assert.notStrictEqual(shown.digest, previous, label);
      previous = shown.digest;
    }
  }
  // A new projection keeps the step where it can: the device picture stays.
  await page.click('#RadioGroup1Item0');
  assert.strictEqual((await shownStep()).value, '7');
  // The keys move the slider, and the move ends on the step itself.
  await page.focus('#PasoEtapa');
  await page.keyboard.press('ArrowLeft');
  await page.evaluate(() => window.miradorPage.stepSettled());
  await page.keyboard.press('Home');
  await page.evaluate(() => window.miradorPage.stepSettled());
  await page.keyboard.press('ArrowRight');
  await page.evaluate(() => window.miradorPage.stepSettled());
  shown = await shownStep();
  assert.strictEqual(shown.value, '1');
  assert.strictEqual(shown.digest, stepDigest('translate-vrp'));
  assert.deepStrictEqual(page.errors, []);
  await page.click('#EtapasClose');
});

test('"Etapas": a step picture as large as the device picture shown after it keeps its own colours', async () => {
  await initialCamera();
  await openStages();
  // The step's canvas laid out 400 pixels wide, the scene's size.
  await page.evaluate(() => {
    document.getElementById('EtapaPaso').style.width = '400px';
    window.dispatchEvent(new Event('resize'));
  });
  await showStep(7);
  assert.deepStrictEqual((await shownStep()).size, [400, 400]);
  await showStep(1);
  const shown = await shownStep();
  assert.deepStrictEqual(shown.size, [400, 400]);
  const png = s.renderFile(['--stage', 'translate-vrp', '--size', '400x400', '--observer', '-35', '30', '1', '--no-labels'], 'png');
  assert.strictEqual(shown.digest, s.sha256(s.decodePng(png).rgba));
  await page.evaluate(() => {
    document.getElementById('EtapaPaso').style.width = '';
    window.dispatchEvent(new Event('resize'));
  });
  assert.deepStrictEqual(page.errors, []);
  await page.click('#EtapasClose');
});

// "Reproducir" walks every step in turn, a frame between neighbours
// unless the browser asks for reduced motion, and stops on the device
// picture; pressed while it plays, it stops where it is.
test('"Etapas": "Reproducir" walks every step in turn and stops on the device picture', async () => {
  await initialCamera();
  await openStages();
  await showStep(0);
  const walk = () => page.evaluate(() => new Promise((resolve) => {
    const slider = document.getElementById('PasoEtapa');
    const play = document.getElementById('Reproducir');
    const values = [slider.value];
    let frames = 0;
    const watch = () => {
      const picture = window.miradorPage.stepPicture();
      if (picture !== watch.last) frames++;
      watch.last = picture;
      if (slider.value !== values[values.length - 1]) values.push(slider.value);
      if (play.textContent === 'Reproducir' && values.length > 1) resolve({ values, frames, max: slider.max });
      else requestAnimationFrame(watch);
    };
    play.click();
    if (play.textContent !== 'Detener') resolve({ values, frames: -1 });
    else requestAnimationFrame(watch);
  }));
  const walked = await walk();
  assert.deepStrictEqual(walked.values, ['0', '1', '2', '3', '4', '5', '6', '7']);
  assert.strictEqual(walked.max, '7');
  // Each step painted, and frames between the neighbours that move.
  assert.ok(walked.frames > 8 + 4, `${walked.frames} pictures`);
  // Reduced motion: the steps alone, no frame between them.
  if (page.browserName === 'chromium') {
    await showStep(0);
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    const still = await walk();
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);
    assert.deepStrictEqual(still.values, ['0', '1', '2', '3', '4', '5', '6', '7']);
    assert.ok(still.frames <= 8, `${still.frames} pictures`);
  }
  // Again while it plays: it stops.
  await showStep(0);
  await page.click('#Reproducir');
  await page.click('#Reproducir');
  assert.strictEqual(await page.$eval('#Reproducir', (e) => e.textContent), 'Reproducir');
  await page.evaluate(() => window.miradorPage.stepSettled());
  const stopped = await page.$eval('#PasoEtapa', (e) => e.value);
  await new Promise((r) => setTimeout(r, 1500));
  assert.strictEqual(await page.$eval('#PasoEtapa', (e) => e.value), stopped);
  assert.deepStrictEqual(page.errors, []);
  await page.click('#EtapasClose');
});

test('"Etapas": the step picture turns and zooms as the other views do, and follows every redraw', async () => {
  await initialCamera();
  await openStages();
  await showStep(2);
  await page.focus('#EtapaPaso');
  // As on the desktop: left and up raise the azimuth and the elevation.
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowUp');
  assert.strictEqual((await shownStep()).digest, stepDigest('rotate', [], ['-30', '35', '1']));
  await page.keyboard.press('Home');
  assert.strictEqual((await shownStep()).digest, stepDigest('rotate'));
  // A redraw with another camera draws the step again.
  const texts = ['10', '5', '40', '1', '0.5', '1', '0', '1', '0', '0', '20', '30', '2', '-30', '-25', '-10', '25', '40'];
  await s.drawCamera(page, texts, false);
  assert.strictEqual((await shownStep()).digest, stepDigest('rotate', s.cameraArgs(texts, false)));
  // A step the redraw did not reach says why it is not drawn.
  await page.$eval('#Edit15', (e) => { e.value = '25'; });
  await page.click('#Button1');
  await s.closeErrorBox(page);
  await showStep(5);
  assert.strictEqual((await shownStep()).failure, 'el último redibujado terminó antes de este paso');
  // It cannot be saved either: the box says so.
  await page.click('#GuardarEtapa');
  await page.waitForFunction(() => document.getElementById('GuardarDialogo').open);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('ErrorBox').open);
  assert.deepStrictEqual(await s.errorBox(page), { message: 'No se puede guardar una etapa que no se puede dibujar.', details: '' });
  await s.closeErrorBox(page);
  await showStep(0);
  assert.strictEqual((await shownStep()).failure, null);
  // Nothing drawn: nothing to show.
  await page.$eval('#Edit15', (e) => { e.value = 'abc'; });
  await page.click('#Button1');
  await s.closeErrorBox(page);
  assert.strictEqual(await page.$eval('#TituloPaso', (e) => e.textContent), '');
  await page.click('#EtapasClose');
  await initialCamera();
});

// The pictures of "Etapas" as their canvases show them, labels and all.
async function stageCanvases(p) {
  return p.evaluate(async () => {
    const out = {};
    for (const id of ['EtapaPaso', 'StageWorld', 'StageNormalized']) {
      const c = document.getElementById(id);
      const digest = await crypto.subtle.digest('SHA-256', c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
      out[id] = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
    }
    return out;
  });
}

test('"Etapas" that followed a drag shows what it shows for the drag\'s last camera drawn at once', async () => {
  await initialCamera();
  await openStages();
  const box = await (await page.$('#Scene')).boundingBox();
  const frame = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  for (const position of [0, 2, 5]) {
    await showStep(position);
    await page.mouse.move(box.x + 200, box.y + 200);
    await page.mouse.down();
    for (let k = 1; k <= 12; k++) {
      await page.mouse.move(box.x + 200 + 7 * k, box.y + 200 - 3 * k);
      await frame();
    }
    await page.mouse.up();
    await frame();
    await frame();
    const texts = await fieldValues();
    const parallel = await page.$eval('#RadioGroup1Item1', (e) => e.checked);
    const dragged = await stageCanvases(page);
    const fresh = await s.openPage('en-US');
    try {
      await s.drawCamera(fresh.page, texts, parallel);
      await fresh.page.click('#Ver1');
      await fresh.page.click('#EtapasDelProceso1');
      await fresh.page.$eval('#PasoEtapa', (e, p) => {
        e.value = String(p);
        e.dispatchEvent(new Event('input', { bubbles: true }));
      }, position);
      await fresh.page.evaluate(() => window.miradorPage.stepSettled());
      await fresh.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assert.deepStrictEqual(dragged, await stageCanvases(fresh.page), `step ${position}`);
    } finally {
      await fresh.browser.close();
    }
  }
  assert.deepStrictEqual(page.errors, []);
  await page.click('#EtapasClose');
  await initialCamera();
});

test('"Etapas": "Números exactos" shows every digit in the factor and the tables, a tooltip always does', async () => {
  await initialCamera();
  await openStages();
  await showStep(2);
  const rounded = await shownStep();
  assert.strictEqual(rounded.factor,
    'R = 0.7071 0 -0.7071 0\n         0 1       0 0\n    0.7071 0  0.7071 0\n         0 0       0 1');
  const cell = () => page.evaluate(() => {
    const td = [...document.querySelectorAll('#EtapasTables table')][1].tBodies[0].rows[0].cells[1];
    return [td.textContent, td.title];
  });
  assert.deepStrictEqual(await cell(), ['0.7071', '0.7071067811865476']);
  await page.click('#NumerosExactos');
  // Every digit, as the trace writes the numbers, the sign of zero too.
  const exact = await shownStep();
  assert.strictEqual(exact.factor, 'R = 0.7071067811865476 0 -0.7071067811865476 0\n' +
    '                    -0 1                   0 0\n' +
    '    0.7071067811865475 0  0.7071067811865475 0\n' +
    '                     0 0                   0 1');
  assert.deepStrictEqual(await cell(), ['0.7071067811865476', '0.7071067811865476']);
  const trace = s.renderFile([], 'trace').toString();
  assert.ok(trace.includes('matrix rotation R\n  0.7071067811865476 0 -0.7071067811865476 0\n  -0 1 0 0\n' +
    '  0.7071067811865475 0 0.7071067811865475 0\n'), trace.slice(0, 600));
  // Alt+X toggles it back.
  await page.focus('#PasoEtapa');
  await page.keyboard.down('Alt');
  await page.keyboard.press('x');
  await page.keyboard.up('Alt');
  assert.strictEqual(await page.$eval('#NumerosExactos', (e) => e.checked), false);
  assert.strictEqual((await shownStep()).factor, rounded.factor);
  await page.click('#EtapasClose');
});

test('"Etapas": "Guardar etapa..." and "Guardar traza..." download what the renderer writes', async () => {
  const { dir, done } = await s.downloads(page);
  const texts = ['10', '5', '40', '1', '0.5', '1', '0', '1', '0', '0', '20', '30', '2', '-30', '-25', '-10', '25', '40'];
  try {
    await initialCamera();
    await s.drawCamera(page, texts, true);
    await openStages();
    await showStep(4);
    const save = async (button, type, name, side) => {
      await page.click(button);
      await page.waitForFunction(() => document.getElementById('GuardarDialogo').open);
      await page.select('#GuardarTipo', type);
      assert.strictEqual(await page.$eval('#GuardarNombre', (e) => e.value), name);
      if (side) await page.$eval('#GuardarLado', (e, v) => { e.value = String(v); }, side);
      await page.click('#GuardarAceptar');
      const saved = path.join(dir, name);
      // (A PNG the canvas encodes comes a little later, on a busy machine.)
      for (let i = 0; i < 300 && !fs.existsSync(saved); i++) await new Promise((r) => setTimeout(r, 50));
      return fs.readFileSync(saved);
    };
    // The side asked for is the picture's own, 360 pixels, unless changed.
    const shownSide = await page.$eval('#EtapaPaso', (e) => e.width);
    const args = (side) => [...s.cameraArgs(texts, true), '--stage', 'translate-window', '--size', `${side}x${side}`,
      '--observer', '-35', '30', '1', '--language', 'es'];
    // The SVG: the renderer's picture with the viewer's Spanish labels and
    // legend, byte for byte, as the desktop saves it.
    const handout = await save('#GuardarEtapa', 'svg', 'etapa.svg');
    assert.ok(handout.equals(s.renderFile(args(shownSide), 'svg')));
    assert.ok(handout.toString().includes('>modelo<'));
    assert.ok(!handout.toString().includes('kept by clipping') && !handout.toString().includes('>window<'));
    // The PNG at a side the user picks: the renderer's lines and legend
    // band, the labels written into the renderer's boxes by the canvas.
    // (Its texts are the canvas's, in full colour: the browser decodes it.)
    const saved = await save('#GuardarEtapa', 'png', 'etapa.png', 500);
    const png = await page.evaluate(async (b64) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + b64;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return { width: image.width, height: image.height, rgba: Array.from(context.getImageData(0, 0, image.width, 500).data) };
    }, saved.toString('base64'));
    const labelled = s.decodePng(s.renderFile(args(500), 'png'));
    const bare = s.decodePng(s.renderFile([...args(500), '--no-labels'], 'png'));
    assert.deepStrictEqual([png.width, png.height], [labelled.width, labelled.height]);
    assert.ok(png.height > 500);
    let same = 0;
    let differ = 0;
    for (let i = 0; i < 500 * 500 * 4; i += 4) {
      const equal = png.rgba[i] === bare.rgba[i] && png.rgba[i + 1] === bare.rgba[i + 1] && png.rgba[i + 2] === bare.rgba[i + 2];
      if (equal) same++; else differ++;
    }
    assert.ok(differ > 100, `${differ} pixels of labels`);
    assert.ok(same > 500 * 500 * 0.9, `${same} pixels as the renderer draws them`);
    // The device picture: the scene's files.
    await showStep(6);
    fs.rmSync(path.join(dir, 'etapa.svg'));
    assert.ok((await save('#GuardarEtapa', 'svg', 'etapa.svg')).equals(s.renderFile(s.cameraArgs(texts, true), 'svg')));
    assert.ok((await save('#GuardarTraza', 'json', 'traza.json')).equals(s.renderFile(s.cameraArgs(texts, true), 'json')));
    assert.ok((await save('#GuardarTraza', 'txt', 'traza.txt')).equals(s.renderFile(s.cameraArgs(texts, true), 'trace')));
    // Cancelled: nothing is saved.
    await page.click('#GuardarTraza');
    await page.waitForFunction(() => document.getElementById('GuardarDialogo').open);
    await page.click('#GuardarCancelar');
    assert.strictEqual(await page.$eval('#GuardarDialogo', (e) => e.open), false);
    assert.deepStrictEqual(fs.readdirSync(dir).sort(), ['etapa.png', 'etapa.svg', 'traza.json', 'traza.txt']);
  } finally {
    done();
    if (await page.$eval('#Etapas', (e) => e.open)) await page.click('#EtapasClose');
    await initialCamera();
  }
});

// Where the step view's controls stand with "Etapas" open, and whether the
// control panel's controls can still be clicked.
async function stagesLayout(p) {
  await p.click('#Ver1');
  await p.click('#EtapasDelProceso1');
  return p.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left, r.top, r.right, r.bottom];
    };
    const reachable = ['Button1'].concat(Array.from({ length: 18 }, (_, i) => 'Edit' + (i + 1))).filter((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2).id === id;
    });
    return { viewport: [innerWidth, innerHeight], dialog: box('Etapas'), scene: box('Form2'),
      controls: ['PasoEtapa', 'TituloPaso', 'EtapaPaso', 'FactorPaso', 'NumerosExactos', 'GuardarEtapa', 'GuardarTraza',
        'StageWorld'].map(box), reachable };
  });
}

test('"Etapas" at 1366 x 768: beside the scene, the step view whole on the screen, the control panel still in reach', async () => {
  const layout = await stagesLayout(page);
  // The step view and its controls; the world below it, in the box's scroll.
  for (const b of layout.controls.slice(0, -1).concat([layout.dialog])) {
    assert.ok(b[0] >= 0 && b[1] >= 0 && b[2] <= 1366 && b[3] <= 768, JSON.stringify(layout));
  }
  assert.strictEqual(layout.reachable.length, 19, JSON.stringify(layout));
  // The scene comes to the front on each redraw: "Etapas" and the scene
  // window do not cover each other.
  const [scene, stages] = [layout.scene, layout.dialog];
  assert.ok(stages[0] >= scene[2] || stages[2] <= scene[0] || stages[1] >= scene[3] || stages[3] <= scene[1],
    JSON.stringify(layout));
  await page.click('#EtapasClose');
});

// A drag's frames make only what of "Etapas" is in view: the tables below
// the step view (out of view at 1366 x 768) show the drag's last redraw a
// frame after the moves stop, the same as "Etapas" made whole.
test('"Etapas" out of view during a drag shows the last redraw once the moves stop', async () => {
  await initialCamera();
  await openStages();
  const shown = await page.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    const cells = () => [...document.querySelectorAll('#EtapasTables td')].map((td) => td.textContent).join('|');
    await frame();
    await frame();
    const box = document.getElementById('Etapas').getBoundingClientRect();
    const tables = document.getElementById('EtapasTables').getBoundingClientRect();
    const before = cells();
    const scene = document.getElementById('Scene');
    const r = scene.getBoundingClientRect();
    let x = r.left + r.width / 2;
    const send = (type) => scene.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 1,
      pointerType: 'mouse', button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: r.top + 200,
      isPrimary: true }));
    send('pointerdown');
    for (let k = 0; k < 12; k++) {
      x += 4;
      send('pointermove');
      await frame();
    }
    send('pointerup');
    await frame();
    await frame();
    const after = cells();
    window.miradorPage.stages();
    return { outOfView: tables.top >= box.bottom, before, after, whole: cells() };
  });
  assert.ok(shown.outOfView);
  assert.notStrictEqual(shown.after, shown.before);
  assert.strictEqual(shown.after, shown.whole);
  await initialCamera();
});

// Served, the page compiles mirador3d-module.wasm as it comes (or once it is
// all here, where the server calls it anything but application/wasm) and
// never asks for its base64 copy, which is for the page opened from a folder.
for (const wasmType of ['application/wasm', 'application/octet-stream']) {
  test(`served over HTTP (the WebAssembly as ${wasmType}), the page loads the files it names, not the embedded copy, and draws the house`, async () => {
    const http = require('node:http');
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
      '.wasm': wasmType };
    const asked = [];
    const server = http.createServer((request, response) => {
      const name = path.normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname));
      asked.push(name);
      const file = path.join(s.pageDir, name);
      if (!file.startsWith(s.pageDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      response.end(fs.readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const served = await s.openPage('en-US', undefined, `http://127.0.0.1:${server.address().port}/`);
    try {
      assert.deepStrictEqual(served.page.failedRequests, []);
      assert.deepStrictEqual(served.page.errors, []);
      assert.ok(asked.includes('/mirador3d-module.wasm'), asked.join(' '));
      assert.ok(!asked.includes('/mirador3d-module-embedded.js'), asked.join(' '));
      assert.strictEqual(await s.sceneDigest(served.page), s.sha256(s.decodePng(house.bytes).rgba));
    } finally {
      await served.browser.close();
      server.close();
    }
  });
}

// A page whose WebAssembly does not come (its base64 copy gone from the
// folder, or the server without the .wasm file) fails its start with the
// file's name rather than waiting for it.
for (const [how, gone, reason] of [
  ['from its folder', 'mirador3d-module-embedded.js', 'mirador3d-module-embedded.js did not load'],
  ['served', 'mirador3d-module.wasm', 'mirador3d-module.wasm: 404']]) {
  test(`opened ${how} without ${gone}, the page's start fails and names it`, async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-page-'));
    for (const f of fs.readdirSync(s.pageDir)) {
      if (f !== gone && fs.statSync(path.join(s.pageDir, f)).isFile()) fs.copyFileSync(path.join(s.pageDir, f), path.join(folder, f));
    }
    const http = require('node:http');
    const server = how === 'served' ? http.createServer((request, response) => {
      const file = path.join(folder, path.normalize(decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname)));
      if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': file.endsWith('.wasm') ? 'application/wasm' : file.endsWith('.html') ? 'text/html' : 'text/javascript' });
      response.end(fs.readFileSync(file));
    }) : null;
    if (server) await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const browser = await require(path.join(__dirname, '..', '..', 'node_modules', 'puppeteer-core')).launch({
      executablePath: process.env.MIRADOR_CHROMIUM || '/usr/bin/chromium', headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
    try {
      const tab = await browser.newPage();
      await tab.goto(server ? `http://127.0.0.1:${server.address().port}/index.html` : 'file://' + path.join(folder, 'index.html'));
      const outcome = await tab.evaluate(() => Promise.race([
        window.miradorPage.ready.then(() => 'ready', (e) => e.message),
        new Promise((resolve) => setTimeout(() => resolve('still waiting'), 10000))]));
      assert.strictEqual(outcome, reason);
    } finally {
      await browser.close();
      if (server) server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
}

test('the page works at a tablet\'s size', async () => {
  const tablet = await s.openPage('en-US', { width: 768, height: 1024 });
  try {
    const boxes = await tablet.page.evaluate(() => ['Form1', 'Form2'].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left, r.top, r.right, r.bottom];
    }));
    for (const b of boxes) assert.ok(b[2] <= 768, JSON.stringify(boxes));
    assert.strictEqual(await s.sceneDigest(tablet.page), s.sha256(s.decodePng(house.bytes).rgba));
    // "Etapas" fits the width, its step view whole on the screen.
    const layout = await stagesLayout(tablet.page);
    for (const b of layout.controls.concat([layout.dialog])) {
      assert.ok(b[0] >= 0 && b[1] >= 0 && b[2] <= 768 && b[3] <= 1024, JSON.stringify(layout));
    }
  } finally {
    await tablet.browser.close();
  }
});
