// SPDX-License-Identifier: MIT
// The parity table (tests/app/parity) played against the page in headless
// Chromium: each sequence from a fresh page, each action as a user does it
// (typing into a field, clicks on "Redibujar", the projection and the
// menus, Ctrl+Y, drags and the wheel over the scene, files chosen in the
// page), and the transcript of what the page
// shows, which must be the layer's expected.txt byte for byte. A file the
// table names that does not exist is chosen and then removed before it is
// read, the page's nearest to naming a missing file. MIRADOR_PARITY_WRITE=FILE
// writes the page's transcript.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support.js');

const parityDir = path.join(__dirname, '..', 'app', 'parity');
const filesDir = path.join(parityDir, 'files');
const VERBS = ['type', 'redraw', 'projection', 'open-scene', 'open-camera', 'fit', 'initial', 'save-camera', 'undo',
  'redo', 'drag', 'shift-drag', 'wheel', 'preset'];

function readSequences(file) {
  const sequences = [];
  fs.readFileSync(file, 'utf8').split('\n').forEach((line, i) => {
    if (line === '' || line.startsWith('#')) return;
    if (line.startsWith('== ')) {
      sequences.push({ name: line.slice(3), actions: [] });
      return;
    }
    const space = line.indexOf(' ');
    const verb = space < 0 ? line : line.slice(0, space);
    if (!VERBS.includes(verb) || sequences.length === 0) throw new Error(`${file}, line ${i + 1}: unknown action '${line}'`);
    sequences[sequences.length - 1].actions.push({ line, verb, argument: space < 0 ? '' : line.slice(space + 1) });
  });
  return sequences;
}

let browser, page, saves, scratch;
before(async () => {
  ({ browser, page } = await s.openPage('en-US'));
  saves = await s.downloads(page);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-parity-'));
});
after(async () => {
  if (saves) saves.done();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
  if (browser) await browser.close();
});

// The file `name` of the table as the page's user picks it: a File of the
// page's from the file on disk (one that does not exist is made, chosen and
// removed), kept in the page as window.paritySelected.
async function choose(name) {
  const source = path.join(filesDir, name);
  const missing = !fs.existsSync(source);
  const dir = fs.mkdtempSync(path.join(scratch, 'f-'));
  const picked = path.join(dir, name);
  // A missing file is chosen with a byte, so that reading it finds it gone.
  fs.writeFileSync(picked, missing ? 'x' : fs.readFileSync(source));
  await page.evaluate(() => {
    let input = document.getElementById('ParityInput');
    if (!input) {
      input = document.createElement('input');
      input.type = 'file';
      input.id = 'ParityInput';
      input.hidden = true;
      document.body.appendChild(input);
    }
  });
  const input = await page.$('#ParityInput');
  await input.uploadFile(picked);
  // The file as chosen: its size and time are taken now, as a picker's are.
  await page.evaluate(() => {
    window.paritySelected = document.getElementById('ParityInput').files[0];
    return window.paritySelected.size + window.paritySelected.lastModified;
  });
  if (missing) fs.rmSync(picked);
}

// Every box the action opened, closed as soon as it opens: its texts, and
// the fields it named (the one with the focus first, then the others it
// marked, in field order).
async function closeBoxes() {
  const boxes = [];
  for (;;) {
    await page.waitForFunction(() => !window.miradorPage.busy() || document.getElementById('ErrorBox').open,
      { timeout: 60000 });
    const shown = await page.evaluate(() => {
      if (!document.getElementById('ErrorBox').open) return null;
      const whole = !document.getElementById('ErrorWhole').hidden;
      const lines = whole ? document.getElementById('ErrorWholeText').textContent.split('\n')
        : [document.getElementById('ErrorText').textContent]
          .concat(document.getElementById('ErrorDetails').hidden ? [] : document.getElementById('ErrorDetails').textContent.split('\n'));
      return { text: lines[0], details: lines.slice(1) };
    });
    if (!shown) return boxes;
    await page.keyboard.press('Enter');
    // Closed, and its close event run (the focus set, the viewer told).
    await page.waitForFunction(() => !document.getElementById('ErrorBox').open &&
      (!window.miradorPage.busy() || document.getElementById('ErrorBox').open));
    shown.fields = await page.evaluate(() => {
      const n = (e) => Number(e.id.replace('Edit', ''));
      const focused = document.activeElement && /^Edit\d+$/.test(document.activeElement.id) ? [n(document.activeElement)] : [];
      const marked = [...document.querySelectorAll('#ClientArea input[aria-invalid="true"]')].map(n)
        .filter((m) => !focused.includes(m)).sort((a, b) => a - b);
      return focused.length ? focused.concat(marked) : [];
    });
    boxes.push(shown);
  }
}

async function play(action) {
  const click = async (menu, entry) => {
    await page.click(menu);
    await page.click(entry);
  };
  switch (action.verb) {
  case 'type': {
    const space = action.argument.indexOf(' ');
    const n = Number(space < 0 ? action.argument : action.argument.slice(0, space));
    const text = space < 0 ? '' : action.argument.slice(space + 1);
    await page.$eval('#Edit' + n, (e, t) => {
      e.value = t;
      e.dispatchEvent(new Event('input', { bubbles: true }));
    }, text);
    break;
  }
  case 'redraw': await page.click('#Button1'); break;
  case 'projection': await page.click(action.argument === 'parallel' ? '#RadioGroup1Item1' : '#RadioGroup1Item0'); break;
  case 'open-scene':
    await choose(action.argument);
    await page.evaluate(() => window.miradorPage.openFile(window.paritySelected));
    break;
  case 'open-camera':
    await choose(action.argument);
    await page.evaluate(() => window.miradorPage.openCameraFile(window.paritySelected));
    break;
  case 'fit': await click('#Ver1', '#AjustarAlModelo1'); break;
  case 'initial': await click('#Ver1', '#CamaraInicial1'); break;
  case 'save-camera': await click('#Archivo1', '#GuardarCamara1'); break;
  // "Deshacer" from the menu, "Rehacer" by its keys.
  case 'undo': await click('#Editar1', '#Deshacer1'); break;
  case 'redo':
    await page.keyboard.down('Control');
    await page.keyboard.press('y');
    await page.keyboard.up('Control');
    break;
  // A drag from the scene's centre, in one move; the wheel over the scene,
  // a notch being 100 pixels of the browser's wheel (forward: negative).
  case 'drag':
  case 'shift-drag': {
    const [dx, dy] = action.argument.split(' ').map(Number);
    const box = await (await page.$('#Scene')).boundingBox();
    const x = box.x + 200, y = box.y + 200;
    if (action.verb === 'shift-drag') await page.keyboard.down('Shift');
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + dx, y + dy, { steps: 1 });
    await page.mouse.up();
    if (action.verb === 'shift-drag') await page.keyboard.up('Shift');
    break;
  }
  case 'wheel': {
    const box = await (await page.$('#Scene')).boundingBox();
    await page.mouse.move(box.x + 200, box.y + 200);
    await page.mouse.wheel({ deltaY: -100 * Number(action.argument) });
    break;
  }
  case 'preset': await click('#Ver1', '#Proyeccion_' + action.argument); break;
  default: throw new Error('unknown action ' + action.line);
  }
}

async function savedCamera() {
  const file = path.join(saves.dir, 'camara.camera');
  for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 25));
  if (!fs.existsSync(file)) return null;
  // The download is complete once its name is there without a partial one beside it.
  for (let i = 0; i < 200 && fs.readdirSync(saves.dir).some((f) => f.endsWith('.crdownload')); i++) {
    await new Promise((r) => setTimeout(r, 25));
  }
  const bytes = fs.readFileSync(file, 'latin1');
  fs.rmSync(file);
  return bytes;
}

// What the page shows: the fields, the projection, and the scene as
// FNV-1a over one byte a pixel (1 for the line colour).
async function observed() {
  return page.evaluate(() => {
    const fields = Array.from({ length: 18 }, (_, i) => document.getElementById('Edit' + (i + 1)).value);
    const parallel = document.getElementById('RadioGroup1Item1').checked;
    const d = document.getElementById('Scene').getContext('2d').getImageData(0, 0, 400, 400).data;
    let h = 0xcbf29ce484222325n;
    const mask = (1n << 64n) - 1n;
    for (let i = 0; i < d.length; i += 4) {
      h ^= d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0 ? 1n : 0n;
      h = (h * 0x100000001b3n) & mask;
    }
    return { fields, parallel, picture: h.toString(16).padStart(16, '0') };
  });
}

const escaped = (bytes) => bytes.replace(/\\/g, '\\\\').replace(/\n/g, '\\n');

test('the parity table: the page writes the transcript the layer writes', async () => {
  let out = '';
  for (const sequence of readSequences(path.join(parityDir, 'sequences.txt'))) {
    out += `== ${sequence.name}\n`;
    // A fresh page, as after start-up and its first redraw.
    await page.reload();
    await page.evaluate(() => window.miradorPage.ready);
    for (const action of sequence.actions) {
      await play(action);
      const boxes = await closeBoxes();
      out += `> ${action.line}\n`;
      for (const box of boxes) {
        out += `box: ${box.text}\n`;
        for (const d of box.details) out += `detail: ${d}\n`;
        if (box.fields.length) out += `focus: ${box.fields.join(',')}\n`;
      }
      if (action.verb === 'save-camera') {
        const saved = await savedCamera();
        if (saved !== null) out += `saved: ${escaped(saved)}\n`;
      }
      const seen = await observed();
      out += `fields: ${seen.fields.join('|')}\nprojection: ${seen.parallel ? 'parallel' : 'perspective'}\n` +
        `picture: ${seen.picture}\n`;
    }
  }
  if (process.env.MIRADOR_PARITY_WRITE) fs.writeFileSync(process.env.MIRADOR_PARITY_WRITE, out);
  assert.strictEqual(out, fs.readFileSync(path.join(parityDir, 'expected.txt'), 'utf8'));
  assert.deepStrictEqual(page.errors, []);
});
