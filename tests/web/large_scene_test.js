// SPDX-License-Identifier: MIT
// A scene file of 200 MB (a cube behind a long comment) opened in the page
// through the file picker, as a file on disk: the browser's processes grow
// by at most about 50 MB over the whole load (their peak resident memory, as
// the kernel counts it; the browser's own interface aside), the page's main thread never runs a task of 50 ms
// or more (the browser's own long-task entries), the progress dialog shows
// the file's name and how far the load has got, and the drawing is the
// renderer's. Then (with the memory as the first load left it) "Cancelar"
// leaves everything as it was. MIRADOR_LARGE_SCENE_MB
// sets another size.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const s = require('./support.js');

const megabytes = Number(process.env.MIRADOR_LARGE_SCENE_MB || 200);
let browser, page, dir, file;

// The browser's processes: its own and every one it started.
function browserProcesses(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = Number(fs.readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /, '').split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch (e) { /* gone meanwhile */ }
  }
  const all = [];
  const visit = (pid) => { all.push(pid); for (const c of children.get(pid) || []) visit(c); };
  visit(root);
  return all;
}

function statusKb(pid, key) {
  try {
    const m = fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(new RegExp(`^${key}:\\s+(\\d+) kB`, 'm'));
    return m ? Number(m[1]) : 0;
  } catch (e) {
    return 0;
  }
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-large-'));
  file = path.join(dir, 'long.scene');
  const lines = fs.readFileSync(path.join(s.examples, 'cube.scene'), 'latin1').split('\n');
  const out = fs.openSync(file, 'w');
  fs.writeSync(out, lines[0] + ' ');
  const comment = Buffer.alloc(1 << 20, 'c');
  for (let i = 0; i < megabytes; i++) fs.writeSync(out, comment);
  fs.writeSync(out, '\n' + lines.slice(1).join('\n'));
  fs.closeSync(out);
  ({ browser, page } = await s.openPage('en-US'));
});
after(async () => {
  if (browser) await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

async function fieldValues() {
  return page.evaluate(() => Array.from({ length: 18 }, (_, i) => document.getElementById('Edit' + (i + 1)).value));
}

async function choose(name) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), (async () => {
    await page.click('#Archivo1');
    await page.click('#Abrir1');
  })()]);
  await chooser.accept([name]);
}

test(`a scene file of ${megabytes} MB: bounded memory, no long task, the progress dialog, the renderer's drawing`, async () => {
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => { for (const e of list.getEntries()) window.longTasks.push(e.duration); })
      .observe({ type: 'longtask' });
    // What the progress dialog showed while the load ran.
    window.progressSeen = [];
    const watch = () => {
      const dialog = document.getElementById('ProgressDialog1');
      if (dialog.open) {
        window.progressSeen.push([document.getElementById('ProgressDialog1Text').textContent,
          document.getElementById('ProgressDialog1Bar').value]);
      }
      window.progressWatch = setTimeout(watch, 50);
    };
    watch();
  });
  const pids = browserProcesses(browser.process().pid);
  // The peak resident memory of each process counts from here.
  for (const pid of pids) { try { fs.writeFileSync(`/proc/${pid}/clear_refs`, '5'); } catch (e) { /* gone */ } }
  const start = new Map(pids.map((pid) => [pid, statusKb(pid, 'VmRSS')]));
  await page.focus('#Button1');
  const started = Date.now();
  await choose(file);
  await page.waitForFunction(() => document.getElementById('Edit3').value !== '54', { timeout: 120000 });
  await page.evaluate(() => window.miradorPage.loaded());
  const seconds = (Date.now() - started) / 1000;
  let grown = 0;
  for (const pid of browserProcesses(browser.process().pid)) {
    // The browser's own interface (no page of ours) aside.
    if (fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--top-chrome-webui')) continue;
    grown += Math.max(0, statusKb(pid, 'VmHWM') - (start.get(pid) || 0));
    if (process.env.MIRADOR_DEBUG) console.log(pid, fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').slice(0, 80).replace(/\0/g, ' '), start.get(pid), statusKb(pid, 'VmHWM'), statusKb(pid, 'RssAnon'), statusKb(pid, 'RssFile'), statusKb(pid, 'RssShmem'));
  }
  const seen = await page.evaluate(() => { clearTimeout(window.progressWatch); return window.progressSeen; });
  const longest = await page.evaluate(() => Math.max(0, ...window.longTasks));
  console.log(`# ${megabytes} MB: the browser's processes grew by at most ${(grown / 1024).toFixed(1)} MiB; ` +
    `longest task of the page: ${longest > 0 ? longest.toFixed(0) + ' ms' : 'none of 50 ms or more'}; ` +
    `progress shown ${seen.length} times; loaded in ${seconds.toFixed(1)} s`);
  assert.ok(grown <= 50 * 1024, `grew by ${grown} kB`);
  assert.strictEqual(longest, 0, `a task of ${longest} ms`);
  assert.ok(seen.length > 0, 'the progress dialog appeared');
  assert.ok(seen.every(([text]) => text === 'Abriendo long.scene...'), JSON.stringify(seen.slice(0, 3)));
  assert.ok(seen.some(([, value]) => value > 0 && value < 1000), JSON.stringify(seen));
  assert.strictEqual(await page.$eval('#ProgressDialog1', (e) => e.open), false);
  assert.strictEqual(await s.errorBox(page), null);
  // The same drawing as the renderer's of the file, and the focus back where it was.
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(s.renderPng(['--scene', file, '--fit']).bytes).rgba));
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'Button1');
});

test('"Cancelar" or Escape in the progress dialog leaves the model, the camera and the fields as they were; ' +
     'no control takes input while the file loads', async () => {
  for (const how of ['Cancelar', 'Escape']) {
    // What "Ajustar al modelo" gives for the model before the load.
    await page.click('#Ver1');
    await page.click('#AjustarAlModelo1');
    const fitted = await fieldValues();
    await page.$eval('#Edit1', (e) => { e.value = '3'; });
    await page.click('#RadioGroup1Item1');
    const texts = await fieldValues();
    const picture = await s.sceneDigest(page);
    await page.focus('#Edit2');
    await choose(file);
    // Typing meanwhile changes nothing, before the dialog and with it.
    await page.click('#Edit1');
    await page.keyboard.type('99');
    await page.waitForFunction(() => document.getElementById('ProgressDialog1').open);
    await page.keyboard.type('77');
    if (how === 'Escape') await page.keyboard.press('Escape');
    else await page.click('#ProgressDialog1Cancel');
    await page.evaluate(() => window.miradorPage.loaded());
    assert.strictEqual(await page.$eval('#ProgressDialog1', (e) => e.open), false, how);
    assert.strictEqual(await s.errorBox(page), null, how);
    assert.deepStrictEqual(await fieldValues(), texts, how);
    assert.strictEqual(await page.$eval('#RadioGroup1Item1', (e) => e.checked), true, how);
    assert.strictEqual(await s.sceneDigest(page), picture, how);
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'Edit2', how);
    await page.click('#Ver1');
    await page.click('#AjustarAlModelo1');
    assert.deepStrictEqual(await fieldValues(), fitted, how);
  }
  assert.deepStrictEqual(page.errors, []);
});

test('a file dropped while a scene file loads is opened once the load is over', async () => {
  const other = fs.readFileSync(path.join(s.examples, 'grid100.scene'), 'latin1');
  await choose(file);
  await page.waitForFunction(() => window.miradorPage.busy());
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'grid100.scene'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, other);
  await page.evaluate(() => window.miradorPage.loaded());
  // The long file first, then the dropped one: its fit and its drawing.
  await page.waitForFunction(() => !window.miradorPage.busy());
  await page.evaluate(() => window.miradorPage.loaded());
  const expected = s.renderPng(['--scene', path.join(s.examples, 'grid100.scene'), '--fit']);
  assert.strictEqual(await s.sceneDigest(page), s.sha256(s.decodePng(expected.bytes).rgba));
  assert.strictEqual(await s.errorBox(page), null);
  assert.deepStrictEqual(page.errors, []);
});
