// SPDX-License-Identifier: MIT
// "Archivo > Abrir ejercicio..." in the page, in Spanish (the decimal
// comma): the examples' exercises opened for a student, answers typed right
// and wrong, "Comprobar", the saved answer file graded by the teacher's
// tool with the same marks, what "Etapas" hides, the picture of "find the
// camera", the scene file chosen beside the exercise, and the boxes of
// files that cannot be opened.
'use strict';

const { test, before, after, beforeEach } = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support.js');

const tool = process.env.MIRADOR_EXERCISE;
assert.ok(tool, 'MIRADOR_EXERCISE names mirador3d-exercise');

let browser, page;

// Every address the page asks for once it is open: only its own files and
// what it makes itself (the downloads' blob: addresses).
const requests = [];
// The questions the page asked with confirm(), and the answers it gets in
// turn (yes once they run out).
const confirms = { asked: [], answers: [] };
before(async () => {
  ({ browser, page } = await s.openPage('es-ES'));
  page.on('request', (r) => requests.push(r.url()));
  page.on('dialog', async (d) => {
    confirms.asked.push(d.message());
    if (confirms.answers.length > 0 && !confirms.answers.shift()) await d.dismiss();
    else await d.accept();
  });
});
after(async () => { await browser.close(); });
// Each case starts with no box, no identifier asked and "Etapas" closed,
// whatever the one before left.
beforeEach(async () => {
  if (await s.errorBox(page)) await s.closeErrorBox(page);
  await page.evaluate(() => {
    for (const id of ['AlumnoDialogo', 'Etapas']) if (document.getElementById(id).open) document.getElementById(id).close();
  });
});

function example(name) { return path.join(s.examples, name); }

// The teacher's tool on the examples.
function exerciseTool(args) { return execFileSync(tool, args, { encoding: 'utf8' }); }

// The right answers for `student`, by question, as the key writes them.
function keyAnswers(exercise, student) {
  const answers = {};
  for (const line of exerciseTool(['key', example(exercise), '--student', student]).split('\n')) {
    const m = /^answer\.(\d+)=(.*)$/.exec(line);
    if (m) answers[Number(m[1])] = m[2];
  }
  return answers;
}

// As a Spanish student types a key's answer: the decimal comma and the
// Spanish words.
function typed(answer) {
  return answer.replace(/\./g, ',').replace(/\bparallel\b/, 'paralela').replace(/\bperspective\b/, 'perspectiva')
    .replace(/\bclipped\b/, 'recortada').replace(/\binside\b/, 'dentro').replace(/\brejected\b/, 'rechazada')
    .replace(/\bleft\b/g, 'izquierdo').replace(/\bright\b/g, 'derecho').replace(/\bbottom\b/g, 'inferior')
    .replace(/\btop\b/g, 'superior').replace(/\bfront\b/g, 'frontal').replace(/\bback\b/g, 'trasero')
    .replace(/\bnone\b/g, 'ninguno');
}

// Opens the files as the file picker of "Abrir ejercicio..." gives them.
async function chooseFiles(paths) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), (async () => {
    await page.click('#Archivo1');
    await page.click('#AbrirEjercicio1');
  })()]);
  assert.ok(chooser.isMultiple());
  await chooser.accept(paths);
}

// The identifier's dialog: open, the focus in its field; `student` typed
// and accepted.
async function giveStudent(student) {
  await page.waitForFunction(() => document.getElementById('AlumnoDialogo').open);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'AlumnoIdentificador');
  await page.keyboard.type(student);
  await page.keyboard.press('Enter');
  // Closed, and its close event run: the page takes commands again, or
  // shows the error's box.
  await page.waitForFunction(() => !document.getElementById('AlumnoDialogo').open &&
    (!window.miradorPage.busy() || document.getElementById('ErrorBox').open));
}

async function openExercise(name, student) {
  await chooseFiles([path.isAbsolute(name) ? name : example(name)]);
  await giveStudent(student);
  await page.waitForFunction(() => !document.getElementById('Ejercicio1').hidden);
}

// Types `text` as the answer to question `n`, over what it held.
async function answer(n, text) {
  await page.$eval('#Respuesta' + n, (e) => { e.value = ''; });
  await page.type('#Respuesta' + n, text);
}

async function marks() {
  await page.click('#Comprobar1');
  return page.evaluate(() => ({
    marks: [...document.querySelectorAll('#EjercicioPreguntas .mark')].map((m) => ({
      right: m.classList.contains('right'), text: m.textContent })),
    total: document.getElementById('EjercicioTotal').textContent,
  }));
}

async function fieldValues() {
  return page.evaluate(() => Array.from({ length: 18 }, (_, i) => document.getElementById('Edit' + (i + 1)).value));
}

// "Guardar respuestas...": the downloaded file's path and bytes.
async function saveAnswers(dir, name) {
  const file = path.join(dir, name);
  await page.click('#GuardarRespuestas1');
  for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 25));
  assert.ok(fs.existsSync(file), name + ' downloaded');
  return file;
}

test('an exercise for a student: Comprobar marks answers typed with a comma, the saved file grades the same', async () => {
  await openExercise('house-normalizing.exercise', 'ana');
  const panel = await page.evaluate(() => ({
    caption: document.getElementById('Ejercicio1Title').textContent,
    title: document.getElementById('EjercicioTitulo').textContent,
    student: document.getElementById('EjercicioAlumno').textContent,
    size: document.getElementById('EjercicioTamano').textContent,
    statement: document.getElementById('EjercicioEnunciado').textContent,
    headings: [...document.querySelectorAll('#EjercicioPreguntas h3')].map((h) => h.textContent),
    focus: document.activeElement.id,
    name: document.getElementById('Respuesta1').getAttribute('aria-label'),
    group: document.getElementById('Respuesta1').closest('[role="group"]').getAttribute('aria-labelledby'),
    described: document.getElementById('Respuesta1').getAttribute('aria-describedby'),
  }));
  assert.strictEqual(panel.caption, 'Ejercicio');
  assert.strictEqual(panel.title, 'Transformación de normalización de la casa en perspectiva');
  assert.strictEqual(panel.student, 'Alumno: ana');
  assert.strictEqual(panel.size, 'Imagen de 400 × 400 píxeles');
  assert.match(panel.statement, /Calcule las matrices/);
  assert.strictEqual(panel.headings.length, 9);
  assert.strictEqual(panel.headings[5], 'Pregunta 6 (2 puntos)');
  // The focus on the first answer, named and described for a reader.
  assert.strictEqual(panel.focus, 'Respuesta1');
  assert.strictEqual(panel.name, 'Respuesta');
  assert.strictEqual(panel.group, 'Pregunta1');
  assert.strictEqual(panel.described, 'Pregunta1Texto Pregunta1Forma Nota1');

  // The fields hold the student's camera, as the teacher's variant has it.
  const variant = exerciseTool(['make', example('house-normalizing.exercise'), '--student', 'ana']);
  const value = (key) => new RegExp(`^${key.replace('.', '\\.')}=(.*)$`, 'm').exec(variant)[1].replace('.', ',');
  const fields = await fieldValues();
  assert.deepStrictEqual([fields[0], fields[1], fields[2], fields[9], fields[10]],
    ['vrp.x', 'vrp.y', 'vrp.z', 'prp.x', 'prp.y'].map(value));

  // Nothing typed: nothing right.
  let checked = await marks();
  assert.ok(checked.marks.every((m) => !m.right && m.text.startsWith('Sin respuesta')), JSON.stringify(checked));

  const key = keyAnswers('house-normalizing.exercise', 'ana');
  for (const [n, text] of Object.entries(key)) await answer(n, typed(text));
  // A wrong T(-PRP) (its PRP x changed) and a wrong pixel.
  const wrongPrp = typed(key[3]).replace(/^1 0 0 (\S+)/, (all, x) => `1 0 0 ${Number(x.replace(',', '.')) + 1}`);
  assert.notStrictEqual(wrongPrp, typed(key[3]));
  await answer(3, wrongPrp);
  await answer(9, '1 2');
  checked = await marks();
  assert.deepStrictEqual(checked.marks.map((m) => m.right), [true, true, false, true, true, true, true, true, false]);
  assert.strictEqual(checked.marks[0].text, 'Bien: 1 de 1 punto');
  assert.match(checked.marks[2].text, /^Mal: 0 de 1 punto/);
  assert.strictEqual(checked.total, 'Total: 9 de 11 puntos');

  // The saved file, graded by the teacher's tool: the same marks.
  const saved = await s.downloads(page);
  try {
    const file = await saveAnswers(saved.dir, 'ana.answers');
    const text = fs.readFileSync(file, 'utf8');
    assert.match(text, /^student=ana$/m);
    assert.match(text, /^answer\.1=1 0 0 -?\d/m);  // numbers with the point
    const grades = JSON.parse(exerciseTool(['grade', example('house-normalizing.exercise'), file, '--format', 'json']));
    assert.deepStrictEqual(grades.rows.map((r) => r.right), checked.marks.map((m) => m.right));
    assert.strictEqual(grades.rows.reduce((sum, r) => sum + r.points, 0), 9);
    // Where the wrong T(-PRP) departs, as the page said it.
    assert.strictEqual(grades.rows[2].departs, 'T(-PRP)');
    assert.ok(checked.marks[2].text.endsWith(`en ${grades.rows[2].departs}.`), checked.marks[2].text);
    // The answers as typed, with the point the file writes.
    assert.strictEqual(grades.rows[4].given, key[5]);
  } finally {
    saved.done();
  }
  assert.deepStrictEqual(page.errors, []);
});

// The cells of "Etapas" now: by table and row number, their texts and
// tooltips.
async function stageTables() {
  return page.evaluate(() => {
    const out = {};
    for (const table of document.querySelectorAll('#EtapasTables table')) {
      const rows = {};
      for (const row of table.tBodies[0].rows) {
        if (!(row.cells[0].textContent in rows)) {
          rows[row.cells[0].textContent] = [...row.cells].slice(1).map((c) => [c.textContent, c.title]);
        }
      }
      out[table.caption.textContent.split(':')[0]] = rows;
    }
    return out;
  });
}

test('"Etapas" hides what answers the open questions, and the trace is not saved', async (t) => {
  const hidden = ['oculto', 'oculto'];
  const cases = [
    // The matrix T(-VRP), vertex 7's normalized coordinates (not its view
    // reference ones) and its pixel: the pixel ends of the edges at it.
    { exercise: 'house-normalizing.exercise', student: 'ana',
      hidden: [['T(-VRP)', '1', [0, 1, 2, 3]], ['Vértices', '7', [2]], ['Aristas', '7', [4]], ['Aristas', '11', [4]],
        ['Aristas', '12', [4]]],
      shown: [['Vértices', '7', [1]], ['Vértices', '1', [2]], ['Aristas', '1', [1, 4]], ['Aristas', '7', [1, 2]]] },
    // Everything of edge 7's clipping, whatever its fate, and vertex 2.
    { exercise: 'edge-clipping.exercise', student: 'eva',
      hidden: [['Aristas', '7', [1, 2, 3, 4]], ['Vértices', '2', [2]]],
      shown: [['Aristas', '6', [1, 4]], ['Vértices', '3', [2]], ['T(-VRP)', '1', [0, 1, 2, 3]]] },
    // A rejected edge's t-enter and t-leave, which show nothing, say they
    // are hidden too: an empty cell would tell its fate.
    { exercise: 'rechazada.exercise', student: 'eva',
      text: fs.readFileSync(example('edge-clipping.exercise'), 'utf8').replace(/^umax=.*$/m, 'umax=8')
        .replace(/^edge=7$/gm, 'edge=2'),
      hidden: [['Aristas', '2', [1, 2, 3, 4]]], shown: [['Aristas', '7', [1, 2, 3, 4]]] },
  ];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-exercise-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  for (const c of cases) {
    if (c.text) fs.writeFileSync(path.join(dir, c.exercise), c.text);
    await openExercise(c.text ? path.join(dir, c.exercise) : c.exercise, c.student);
    await page.click('#Ver1');
    await page.click('#EtapasDelProceso1');
    const tables = await stageTables();
    const cell = (table, row, column) => {
      assert.ok(tables[table] && tables[table][row], `${c.exercise}: ${table} ${row} in ${Object.keys(tables)}`);
      return tables[table][row][column];
    };
    for (const [table, row, columns] of c.hidden) {
      for (const column of columns) {
        // Its tooltip tells no more (a pixel's cell has none).
        const [text, tip] = cell(table, row, column);
        assert.deepStrictEqual([text, tip || 'oculto'], hidden, `${c.exercise}: ${table} ${row} ${column}`);
      }
    }
    for (const [table, row, columns] of c.shown) {
      for (const column of columns) {
        const text = cell(table, row, column)[0];
        assert.ok(text !== '' && text !== 'oculto', `${c.exercise}: ${table} ${row} ${column}: ${text}`);
      }
    }
    assert.strictEqual(await page.$eval('#GuardarTraza', (e) => e.disabled), true);
    await page.click('#EtapasClose');
  }
});

test('"find the camera": the picture to draw, the fields fitted to the model, and the right camera passes', async () => {
  await openExercise('find-the-camera.exercise', 'luis');
  const variant = exerciseTool(['make', example('find-the-camera.exercise'), '--student', 'luis']);
  const field = (key) => new RegExp(`^${key.replace('.', '\\.')}=(.*)$`, 'm').exec(variant)[1];
  const texts = ['vrp.x', 'vrp.y', 'vrp.z', 'vpn.x', 'vpn.y', 'vpn.z', 'vup.x', 'vup.y', 'vup.z', 'prp.x', 'prp.y',
    'prp.z', 'front', 'back', 'umin', 'vmin', 'umax', 'vmax'].map(field);
  // The target is the renderer's picture of the variant's camera.
  const target = s.decodePng(s.renderPng(s.cameraArgs(texts, true)).bytes);
  const drawn = await page.evaluate(async () => {
    const canvas = document.getElementById('EjercicioImagen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const digest = await crypto.subtle.digest('SHA-256', data);
    return { shown: !document.getElementById('EjercicioObjetivo').hidden, width: canvas.width,
      digest: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('') };
  });
  assert.deepStrictEqual(drawn, { shown: true, width: target.width, digest: s.sha256(target.rgba) });
  // The fields do not give the answer away.
  assert.notDeepStrictEqual((await fieldValues()).map((t) => t.replace(',', '.')), texts);
  const key = keyAnswers('find-the-camera.exercise', 'luis');
  assert.match(typed(key[1]), /paralela$/);
  // A camera that draws another picture is wrong; the variant's is right.
  await answer(1, typed(key[1]).replace(/^\S+/, (x) => String(Number(x.replace(',', '.')) + 1)));
  assert.strictEqual((await marks()).marks[0].right, false);
  await answer(1, typed(key[1]));
  const checked = await marks();
  assert.strictEqual(checked.marks[0].right, true, checked.marks[0].text);
  // The teacher's tool grades the saved camera alike.
  const saved = await s.downloads(page);
  try {
    const file = await saveAnswers(saved.dir, 'luis.answers');
    const grades = JSON.parse(exerciseTool(['grade', example('find-the-camera.exercise'), file, '--format', 'json']));
    assert.deepStrictEqual(grades.rows.map((r) => r.right), checked.marks.map((m) => m.right));
    assert.deepStrictEqual(checked.marks.map((m) => m.right), [true]);
  } finally {
    saved.done();
  }
});

test('a variant made for a student opens without asking, with its student and camera', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-exercise-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'luis.exercise');
  exerciseTool(['make', example('house-normalizing.exercise'), '--student', 'luis', '-o', file]);
  await chooseFiles([file]);
  await page.waitForFunction(() => document.getElementById('EjercicioAlumno').textContent === 'Alumno: luis');
  assert.strictEqual(await page.$eval('#AlumnoDialogo', (e) => e.open), false);
  const variant = fs.readFileSync(file, 'utf8');
  const value = (key) => new RegExp(`^${key.replace('.', '\\.')}=(.*)$`, 'm').exec(variant)[1].replace('.', ',');
  const fields = await fieldValues();
  assert.deepStrictEqual([fields[0], fields[1], fields[2], fields[9], fields[10]],
    ['vrp.x', 'vrp.y', 'vrp.z', 'prp.x', 'prp.y'].map(value));
  // Its key's answers are right there.
  const key = keyAnswers('house-normalizing.exercise', 'luis');
  await answer(7, typed(key[7]));
  assert.strictEqual((await marks()).marks[6].right, true);
});

test('a scene file chosen beside the exercise is its model; without it, the box names it', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-exercise-'));
  try {
    const exercise = fs.readFileSync(example('edge-clipping.exercise'), 'utf8').replace('model=house', 'model=cube.scene');
    fs.writeFileSync(path.join(dir, 'cubo.exercise'), exercise);
    fs.copyFileSync(example('cube.scene'), path.join(dir, 'cube.scene'));
    // Without the scene: its box, and the exercise open before stays.
    await openExercise('house-normalizing.exercise', 'ana');
    const before = await fieldValues();
    await page.focus('#Respuesta2');
    await chooseFiles([path.join(dir, 'cubo.exercise')]);
    await giveStudent('eva');
    await page.waitForFunction(() => document.getElementById('ErrorBox').open);
    assert.deepStrictEqual(await s.errorBox(page), { message: 'cube.scene: no se puede leer: no existe.', details: '' });
    await s.closeErrorBox(page);
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'Respuesta2');
    assert.strictEqual(await page.$eval('#EjercicioAlumno', (e) => e.textContent), 'Alumno: ana');
    assert.deepStrictEqual(await fieldValues(), before);
    // Chosen with it, the cube is the model.
    await chooseFiles([path.join(dir, 'cubo.exercise'), path.join(dir, 'cube.scene')]);
    await giveStudent('eva');
    await page.waitForFunction(() => document.getElementById('EjercicioAlumno').textContent === 'Alumno: eva');
    assert.strictEqual(await s.errorBox(page), null);
    const picture = await s.sceneDigest(page);
    await openExercise('edge-clipping.exercise', 'eva');
    assert.notStrictEqual(await s.sceneDigest(page), picture);
    // Dropped together on the page, they open the same.
    await page.evaluate((exerciseText, sceneText) => {
      const data = new DataTransfer();
      data.items.add(new File([sceneText], 'cube.scene'));
      data.items.add(new File([exerciseText], 'cubo.exercise'));
      document.getElementById('Scene').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    }, exercise, fs.readFileSync(example('cube.scene'), 'utf8'));
    await giveStudent('eva');
    await page.waitForFunction(() => document.getElementById('EjercicioTitulo').textContent.startsWith('Recorte'));
    assert.strictEqual(await s.errorBox(page), null);
    assert.strictEqual(await s.sceneDigest(page), picture);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('bad files: the box names the file and the line; a cancelled identifier changes nothing', async () => {
  await openExercise('house-normalizing.exercise', 'ana');
  const before = await fieldValues();
  const good = fs.readFileSync(example('edge-clipping.exercise'), 'utf8');
  const lines = good.split('\n');
  const kindLine = lines.indexOf('kind=edge') + 1;
  const cases = [
    { name: 'malo.exercise', text: good.replace('kind=edge', 'kind=edges'), message: new RegExp(`^malo\\.exercise, línea ${kindLine}: .+\\.$`) },
    { name: 'grande.exercise', text: good + '#'.repeat(1024 * 1024), message: /^grande\.exercise: .*1 MiB.*\.$/ },
    { name: 'vacio.exercise', text: '', message: /^vacio\.exercise(, línea \d+)?: .+\.$/ },
  ];
  for (const c of cases) {
    await page.focus('#Comprobar1');
    await page.evaluate((n, t) => window.miradorPage.openExercise([new File([t], n)]), c.name, c.text);
    await page.waitForFunction(() => document.getElementById('ErrorBox').open);
    const box = await s.errorBox(page);
    assert.match(box.message, c.message, c.name);
    assert.strictEqual(await page.$eval('#ErrorText', (e) => e.lang), 'es');
    await s.closeErrorBox(page);
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'Comprobar1', c.name);
    assert.strictEqual(await page.$eval('#EjercicioAlumno', (e) => e.textContent), 'Alumno: ana', c.name);
  }
  // By the keyboard: Alt+A, the last entry of "Archivo", Enter; then
  // Escape in the identifier's dialog: the exercise open before stays.
  await page.focus('#Comprobar1');
  const [chooser] = await Promise.all([page.waitForFileChooser(), (async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Alt');
    await page.keyboard.press('ArrowUp');
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'AbrirEjercicio1');
    assert.strictEqual(await page.$eval('#AbrirEjercicio1', (e) => e.textContent), 'Abrir ejercicio...');
    await page.keyboard.press('Enter');
  })()]);
  await chooser.accept([example('edge-clipping.exercise')]);
  await page.waitForFunction(() => document.getElementById('AlumnoDialogo').open);
  assert.strictEqual(await page.$eval('#AlumnoAceptar', (e) => e.disabled), true);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => !document.getElementById('AlumnoDialogo').open && !window.miradorPage.busy());
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'Comprobar1');
  assert.strictEqual(await page.$eval('#EjercicioTitulo', (e) => e.textContent),
    'Transformación de normalización de la casa en perspectiva');
  assert.deepStrictEqual(await fieldValues(), before);
  // An answer that does not read is not saved: its box.
  await answer(7, '1,5x');
  await page.click('#GuardarRespuestas1');
  await page.waitForFunction(() => document.getElementById('ErrorBox').open);
  assert.strictEqual((await s.errorBox(page)).message,
    "No se han guardado las respuestas: la de la pregunta 7 no se lee ('1,5x' no es un número válido).");
  await s.closeErrorBox(page);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'GuardarRespuestas1');
  assert.deepStrictEqual(page.errors, []);
  assert.deepStrictEqual(page.failedRequests, []);
  assert.deepStrictEqual(requests.filter((url) => !/^(file|blob|data):/.test(url)), []);
});

test('answers typed and not saved are not lost without asking', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-exercise-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  await openExercise('edge-clipping.exercise', 'eva');
  const title = await page.$eval('#EjercicioTitulo', (e) => e.textContent);
  await answer(3, '0,5');
  // Kept: the other exercise is not opened.
  confirms.asked.length = 0;
  confirms.answers = [false];
  await chooseFiles([example('house-normalizing.exercise')]);
  assert.deepStrictEqual(confirms.asked, [`Las respuestas de «${title}» no se han guardado. ¿Descartarlas?`]);
  assert.strictEqual(await page.$eval('#AlumnoDialogo', (e) => e.open), false);
  assert.strictEqual(await page.$eval('#EjercicioTitulo', (e) => e.textContent), title);
  assert.strictEqual(await page.$eval('#Respuesta3', (e) => e.value), '0,5');
  // Saved, nothing is asked; typed again, discarded when the user says so.
  const saved = await s.downloads(page);
  try {
    await saveAnswers(saved.dir, 'eva.answers');
  } finally {
    saved.done();
  }
  await openExercise('house-normalizing.exercise', 'ana');
  assert.strictEqual(confirms.asked.length, 1);
  await answer(1, '1');
  confirms.answers = [true];
  await openExercise('edge-clipping.exercise', 'eva');
  assert.strictEqual(confirms.asked.length, 2);
  assert.strictEqual(await page.$eval('#EjercicioTitulo', (e) => e.textContent), title);
});
