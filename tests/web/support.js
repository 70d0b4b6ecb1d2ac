// SPDX-License-Identifier: MIT
// What the browser tests share: the page in headless Chromium (or Firefox,
// with MIRADOR_BROWSER=firefox), the native renderer's PNG files decoded to
// RGBA, seeded cameras and scene files.
'use strict';

const assert = require('node:assert');
const { execFileSync, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const pageDir = process.env.MIRADOR_WEB_PAGE;
const renderer = process.env.MIRADOR_RENDER;
const examples = process.env.MIRADOR_EXAMPLES;
const chromium = process.env.MIRADOR_CHROMIUM || '/usr/bin/chromium';
const firefox = process.env.MIRADOR_FIREFOX || '/usr/bin/firefox-esr';
const browserName = process.env.MIRADOR_BROWSER || 'chromium';
assert.ok(pageDir && renderer && examples, 'MIRADOR_WEB_PAGE, MIRADOR_RENDER and MIRADOR_EXAMPLES name the page, the renderer and the examples');

// puppeteer-core from the project's node_modules (npm ci, pinned by package-lock.json).
const puppeteer = require(path.join(__dirname, '..', '..', 'node_modules', 'puppeteer-core'));

// The page opened from its folder (or from `origin`, a server's address
// ending in "/"), in the headless browser with `language` ("es-ES" gives the
// decimal comma). Returns {browser, page}.
async function openPage(language = 'en-US', viewport = { width: 1366, height: 768 }, origin = null) {
  const env = { ...process.env, LANGUAGE: language.replace('-', '_'), LANG: `${language.replace('-', '_')}.UTF-8` };
  // Firefox saves downloads where its preferences say, from the start.
  const firefoxDownloads = browserName === 'firefox' ? fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-firefox-')) : null;
  const browser = browserName === 'firefox'
    ? await puppeteer.launch({
      browser: 'firefox', executablePath: firefox, headless: true, env,
      extraPrefsFirefox: {
        'intl.accept_languages': language, 'intl.locale.requested': language,
        'browser.download.folderList': 2, 'browser.download.dir': firefoxDownloads,
        'browser.download.useDownloadDir': true, 'browser.download.always_ask_before_handling_new_types': false,
        // As reduceMotion() asks of Chromium.
        'ui.prefersReducedMotion': 1,
      },
    })
    : await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', `--lang=${language}`, `--accept-lang=${language}`],
      env,
    });
  if (firefoxDownloads) browser.on('disconnected', () => fs.rmSync(firefoxDownloads, { recursive: true, force: true }));
  const page = await browser.newPage();
  page.downloadFolder = firefoxDownloads;
  page.browserName = browserName;
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  page.failedRequests = [];
  page.on('response', (r) => { if (r.status() >= 400) page.failedRequests.push(r.url()); });
  page.on('requestfailed', (r) => page.failedRequests.push(r.url()));
  await page.setViewport(viewport || { width: 1366, height: 768 });
  await page.goto(origin ? origin + 'index.html' : 'file://' + path.join(pageDir, 'index.html'));
  await page.evaluate(() => window.miradorPage.ready);
  return { browser, page };
}

// A folder where the page's downloads land from now on, and a function that
// removes it and what was saved there.
async function downloads(page) {
  if (page.downloadFolder) {
    const dir = page.downloadFolder;
    return { dir, done: () => { for (const f of fs.readdirSync(dir)) fs.rmSync(path.join(dir, f), { force: true }); } };
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-download-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  return { dir, done: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

// The page as a browser that asks for reduced motion shows it: no move
// between the steps of "Etapas". (Firefox is started so.)
async function reduceMotion(page) {
  if (page.browserName === 'chromium') await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
}

// The scene's pixels as the page shows them: a SHA-256 of the canvas's
// RGBA bytes (its getImageData), computed in the page.
async function sceneDigest(page) {
  return page.evaluate(async () => {
    const data = document.getElementById('Scene').getContext('2d').getImageData(0, 0, 400, 400).data;
    const digest = await crypto.subtle.digest('SHA-256', data);
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
  });
}

function sha256(bytes) { return crypto.createHash('sha256').update(bytes).digest('hex'); }

// A PNG of an indexed picture (as the renderer writes) decoded to RGBA.
function decodePng(bytes) {
  let at = 8;
  let width = 0, height = 0, depth = 0;
  let palette = [];
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      depth = data[8];
      assert.strictEqual(data[9], 3, 'an indexed picture');
    } else if (type === 'PLTE') {
      palette = [];
      for (let i = 0; i < data.length; i += 3) palette.push([data[i], data[i + 1], data[i + 2]]);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rowBytes = Math.ceil((width * depth) / 8);
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    const row = raw.subarray(y * (rowBytes + 1), (y + 1) * (rowBytes + 1));
    assert.strictEqual(row[0], 0, 'filter none');
    for (let x = 0; x < width; x++) {
      const bit = x * depth;
      const index = (row[1 + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
      const c = palette[index];
      rgba.set([c[0], c[1], c[2], 255], (y * width + x) * 4);
    }
  }
  return { width, height, rgba };
}

// The renderer's PNG for `args`, or null when it fails (a fault).
function renderPng(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-web-'));
  const out = path.join(dir, 'scene.png');
  const run = spawnSync(renderer, [...args, '--format', 'png', '--output', out], { encoding: 'utf8' });
  const bytes = run.status === 0 ? fs.readFileSync(out) : null;
  fs.rmSync(dir, { recursive: true, force: true });
  return bytes ? { bytes, stderr: run.stderr } : null;
}

// The renderer's output for `args` in `format` (png, svg, json, trace), as
// bytes; null when it fails.
function renderFile(args, format) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirador-web-'));
  const out = path.join(dir, 'out');
  const run = spawnSync(renderer, [...args, '--format', format, '--output', out], { encoding: 'utf8' });
  const bytes = run.status === 0 ? fs.readFileSync(out) : null;
  fs.rmSync(dir, { recursive: true, force: true });
  return bytes;
}

// The renderer's options for eighteen field texts (edit order) and a projection.
function cameraArgs(texts, parallel) {
  const t = texts;
  const args = ['--vrp', t[0], t[1], t[2], '--vpn', t[3], t[4], t[5], '--vup', t[6], t[7], t[8],
    '--prp', t[9], t[10], t[11], '--front', t[12], '--back', t[13], '--window', t[14], t[16], t[15], t[17]];
  if (parallel) args.push('--parallel');
  return args;
}

// A small seeded generator (mulberry32): the same cases on every run.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A number text: whole numbers, short decimals, and now and then a long
// fraction or an exponent, so that rounding at every step is exercised.
function numberText(r, lo, hi) {
  const v = lo + (hi - lo) * r();
  const kind = r();
  if (kind < 0.4) return String(Math.round(v));
  if (kind < 0.8) return v.toFixed(1 + Math.floor(r() * 3));
  if (kind < 0.95) return String(v);
  return (v / 100).toFixed(4) + 'e2';
}

// A camera around the house's, most of whose drawings show lines.
function camera(r) {
  const n = (lo, hi) => numberText(r, lo, hi);
  const parallel = r() < 0.3;
  const front = n(-5, 5);
  const back = String(Number(front) - 5 - Math.round(r() * 60));
  const uMin = n(-40, -1), uMax = n(1, 40), vMin = n(-30, 5), vMax = n(10, 50);
  const texts = [n(-30, 40), n(-20, 30), n(10, 80), n(-1, 2), n(-1, 1), n(0.2, 2), n(-0.3, 0.3), '1', n(-0.3, 0.3),
    n(-10, 10), n(-10, 30), parallel ? n(5, 60) : String(Number(front) + 5 + Math.round(r() * 50)), front, back,
    uMin, vMin, uMax, vMax];
  return { texts, parallel };
}

// A scene file text of a few vertices and edges inside a box of `size`.
function sceneText(r) {
  const vertices = 2 + Math.floor(r() * 30);
  const edges = 1 + Math.floor(r() * 40);
  const size = [1, 10, 100, 1000][Math.floor(r() * 4)];
  let text = `${vertices}\n`;
  for (let i = 0; i < vertices; i++) {
    text += [0, 1, 2].map(() => (size * (r() * 2 - 1)).toFixed(Math.floor(r() * 4))).join(' ') + '\n';
  }
  text += `${edges}\n`;
  for (let i = 0; i < edges; i++) {
    text += `${1 + Math.floor(r() * vertices)} ${1 + Math.floor(r() * vertices)}\n`;
  }
  return text;
}

// Types the texts into the fields, sets the projection and redraws as a
// click on "Redibujar" does.
async function drawCamera(page, texts, parallel) {
  await page.evaluate((t, p) => {
    t.forEach((text, i) => { document.getElementById('Edit' + (i + 1)).value = text; });
    const item = document.getElementById(p ? 'RadioGroup1Item1' : 'RadioGroup1Item0');
    if (!item.checked) item.click();  // redraws
    else document.getElementById('Button1').click();
  }, texts, parallel);
}

// Opens `text` as the scene file `name`, as the file picker's choice does.
async function openScene(page, name, text) {
  await page.evaluate((n, t) => window.miradorPage.openFile(new File([t], n)), name, text);
}

// The error box's texts, or null when it is closed.
async function errorBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById('ErrorBox');
    if (!box.open) return null;
    return { message: document.getElementById('ErrorText').textContent,
      details: document.getElementById('ErrorDetails').textContent };
  });
}

async function closeErrorBox(page) {
  await page.keyboard.press('Enter');
  // Closed, and the viewer told (the box's close event has run).
  await page.waitForFunction(() => !document.getElementById('ErrorBox').open && !window.miradorPage.busy());
}

module.exports = {
  openPage, downloads, reduceMotion, sceneDigest, sha256, decodePng, renderPng, renderFile, cameraArgs, random, camera, sceneText,
  drawCamera,
  openScene, errorBox, closeErrorBox, examples, pageDir, execFileSync,
};
