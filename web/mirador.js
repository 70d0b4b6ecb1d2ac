// SPDX-License-Identifier: MIT
// The page's controls and commands, as the desktop's control panel has
// them: every number, text and pixel comes from the module (the core and
// the canvas); this script only moves texts and bytes between it and the
// page. The scene is the canvas module's picture, copied with putImageData.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const FIELD_COUNT = 18;
  // Where Edit1 to Edit18 stand in the client area, by edit number.
  const FIELD_POSITIONS = [
    [72, 40], [112, 40], [152, 40], [72, 64], [112, 64], [152, 64], [72, 88], [112, 88], [152, 88],
    [72, 112], [112, 112], [152, 112], [72, 136], [152, 136], [40, 184], [120, 184], [80, 184], [160, 184]];

  // The decimal separator of the browser's language ("," for Spanish), as
  // index.html asked for it while the page's files loaded.
  function decimalSeparator() {
    return typeof miradorDecimalSeparator === 'string' ? miradorDecimalSeparator : '.';
  }

  const state = {
    module: null,
    fields: [],
    stageViews: null,
    busy: false,  // a modal box is open
    step: -1,  // the step view's step, as the core numbers it
    presenting: false,  // the presentation mode of the View menu
  };
  const timings = { loadToFirstDrawing: null, lastRedraw: null };

  function buildFields() {
    const client = $('ClientArea');
    const before = $('Label1');
    for (let n = 1; n <= FIELD_COUNT; n++) {
      const edit = document.createElement('input');
      edit.type = 'text';
      edit.id = 'Edit' + n;
      edit.autocomplete = 'off';
      edit.spellcheck = false;
      edit.style.left = FIELD_POSITIONS[n - 1][0] + 'px';
      edit.style.top = FIELD_POSITIONS[n - 1][1] + 'px';
      edit.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          redrawCommand();
        }
      });
      edit.addEventListener('input', () => { edit.title = tooltip(n, edit.value); });
      client.insertBefore(edit, before);
      state.fields.push(edit);
    }
  }

  // A field's tooltip: what it holds and, below, its whole text in lines of
  // 64 characters; past 16 lines the middle is left out.
  function tooltip(n, text) {
    let tip = state.descriptions ? state.descriptions[n - 1] : '';
    const lines = Math.ceil(text.length / 64);
    for (let line = 0; line < lines; line++) {
      if (lines > 16 && line === 8) {
        tip += '\n…';
        line = lines - 8;
      }
      tip += '\n' + text.substr(line * 64, 64);
    }
    return tip;
  }

  function fieldTexts() { return state.fields.map((f) => f.value); }
  // The texts as the module takes them, joined by line feeds.
  function joinedTexts() { return fieldTexts().join('\n'); }

  // A field whose text changed shows its start (unless the user is in it);
  // the scroll is put back at the next frame, together for every field,
  // so that a drag's every move does not lay the page out on its own.
  const unscrolled = new Set();
  const shownTexts = [];
  function showTexts(texts) {
    for (let i = 0; i < FIELD_COUNT; i++) {
      const field = state.fields[i];
      if (field.value === texts[i] && shownTexts[i] === texts[i]) continue;
      shownTexts[i] = texts[i];
      field.value = texts[i];
      field.title = tooltip(i + 1, texts[i]);
      if (field !== document.activeElement) {
        if (unscrolled.size === 0) requestAnimationFrame(scrollFieldsBack);
        unscrolled.add(field);
      }
    }
  }
  function scrollFieldsBack() {
    for (const field of unscrolled) if (field !== document.activeElement) field.scrollLeft = 0;
    unscrolled.clear();
  }

  // The module's picture straight from its memory: an ImageData over the
  // module's own bytes, made again only when the memory has grown.
  let sceneImage = null;
  let sceneContext = null;
  function paintScene() {
    const changed = state.module.sceneRgba();
    const rgba = changed.rgba;
    if (!sceneImage || sceneImage.data.buffer !== rgba.buffer || sceneImage.data.byteOffset !== rgba.byteOffset) {
      sceneImage = new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), 400, 400);
    }
    // Only the rectangle that changed since the last copy.
    if (changed.width > 0 && changed.height > 0) {
      sceneContext.putImageData(sceneImage, 0, 0, changed.x, changed.y, changed.width, changed.height);
    }
  }

  // The error box: the message with its full stop, what it means below it,
  // one button; afterwards the fields the diagnosis names are ready to be
  // corrected, the first with the focus and its text selected.
  const LONGEST_WORD = 60;
  function shortened(text) {
    return text.split(' ').map((word) => (word.length <= LONGEST_WORD ? word
      : word.slice(0, LONGEST_WORD / 2 - 1) + '…' + word.slice(word.length - LONGEST_WORD / 2 + 1))).join(' ');
  }

  // The error box the viewer opens: its text, what it means below it, one
  // button. Once it is closed the fields it names are ready to be
  // corrected (the first with the focus, each with its text selected and
  // marked as invalid), and the viewer is told, which may open the next box.
  function report(box) {
    const dialog = $('ErrorBox');
    // A long word (a bad text of thousands of digits) cannot be wrapped:
    // it is shortened in its middle, and the whole message is kept under
    // "Mostrar los detalles...".
    const message = shortened(box.message);
    const details = box.details.map(shortened);
    // The program's fixed messages are English, the rest in the page's language.
    const lang = box.english ? 'en' : document.documentElement.lang;
    $('ErrorText').textContent = message;
    $('ErrorText').lang = lang;
    $('ErrorDetails').textContent = details.join('\n');
    $('ErrorDetails').hidden = box.details.length === 0;
    const whole = message !== box.message || details.some((d, i) => d !== box.details[i]);
    $('ErrorWhole').hidden = !whole;
    $('ErrorWhole').open = false;
    const wholeMessage = document.createElement('span');
    wholeMessage.lang = lang;
    wholeMessage.textContent = box.message;
    $('ErrorWholeText').replaceChildren(...(whole ? [wholeMessage].concat(box.details.map((d) => '\n' + d)) : []));
    state.busy = true;
    dialog.addEventListener('close', () => {
      state.busy = false;
      clearInvalid();
      marked = box.fields.length > 0;
      for (const n of box.fields) {
        const field = state.fields[n - 1];
        field.setAttribute('aria-invalid', 'true');
        field.setSelectionRange(0, field.value.length, 'backward');
      }
      if (box.fields.length > 0) {
        const field = state.fields[box.fields[0] - 1];
        field.focus();
        field.setSelectionRange(0, field.value.length, 'backward');
      }
      apply(state.module.boxClosed(joinedTexts()));
    }, { once: true });
    dialog.showModal();
    $('ErrorOk').focus();
  }

  // Every call into the viewer ends here, with what it showed: the fields,
  // the projection, the picture as the module has it now (after a failure,
  // whatever was drawn before it), "Etapas", a download, a scene file to
  // load, and the error box.
  // `burst`: one of a drag's moves, which come faster than the screen
  // shows them: "Etapas" then follows the last redraw of each frame.
  function apply(shown, painted = false, burst = false) {
    if (shown.texts) showTexts(shown.texts);
    if (shown.parallel !== undefined) $(shown.parallel ? 'RadioGroup1Item1' : 'RadioGroup1Item0').checked = true;
    if (!painted) paintScene();
    if ($('Etapas').open) followStages(burst);
    if (shown.download) {
      const d = shown.download;
      if (d.picture) download(new Blob([MiradorPng.encode(d.picture)], { type: 'image/png' }), d.name);
      else download(new Blob([d.text], { type: 'text/plain' }), d.name);
    }
    if (shown.load) loadScene(shown.load);
    if (shown.box) report(shown.box);
  }

  // The fields the last box named stay marked until the next command.
  let marked = false;
  function clearInvalid() {
    if (!marked) return;
    marked = false;
    for (const field of state.fields) field.removeAttribute('aria-invalid');
  }

  // A command of the user's: nothing while a box is open or a file loads.
  function run(command) {
    if (state.busy) return;
    clearInvalid();
    apply(command(joinedTexts()));
  }

  function redrawCommand() {
    if (state.busy) return;
    const start = performance.now();
    clearInvalid();
    const shown = state.module.redraw(joinedTexts());
    paintScene();
    timings.lastRedraw = performance.now() - start;
    apply(shown, true);
  }

  function projectionChanged() {
    const parallel = $('RadioGroup1Item1').checked;
    run((texts) => state.module.chooseProjection(texts, parallel));
  }

  // "Abrir...": the file is read by a second copy of the module in a worker
  // of the page, in slices (FileReaderSync over file.slice()), so that the
  // page goes on painting and never holds the file; the page's module gets
  // the loaded model or the failure (scene_slices.h). As on the desktop, a
  // load that runs longer than PROGRESS_DELAY shows a progress dialog with
  // "Cancelar", which leaves the model, the camera and the fields as they
  // were; meanwhile no control takes input.
  const PROGRESS_DELAY = 500;
  const PROGRESS_STEPS = 1000;

  // What runs in the worker, after the module's own script: it reads the
  // file for the module's scene reader and posts how far it has got.
  function sceneWorker() {
    const SLICE = 1 << 20;
    const REPORT_MILLISECONDS = 50;
    // A failure of the module is the worker's error, which the page sees.
    self.onunhandledrejection = (event) => { throw event.reason; };
    let started = null;
    self.onmessage = async (event) => {
      // The first message: the module's WebAssembly, compiled by the page.
      if (started === null) {
        started = createMiradorModule({ wasmModule: event.data.wasm });
        return;
      }
      const module = await started;
      const { name, file, model } = event.data;
      const reader = new FileReaderSync();
      // Whether the file can be read at all: a file the user chose that
      // cannot is one gone or changed since.
      module.openSlices = () => {
        try {
          reader.readAsArrayBuffer(file.slice(0, 1));
          return true;
        } catch (e) {
          return false;
        }
      };
      // Each slice is read as a string, which the worker's collector
      // reclaims as it goes; array buffers it would hold until the read ends.
      let slice = null;
      let sliceAt = 0;
      let reported = 0;
      module.readSlice = (offset, buffer, capacity, heap) => {
        if (slice === null || offset < sliceAt || offset >= sliceAt + slice.length) {
          if (offset >= file.size) return 0;
          try {
            slice = reader.readAsBinaryString(file.slice(offset, offset + SLICE));
          } catch (e) {
            slice = null;
            return -1;  // the file changed or went away
          }
          sliceAt = offset;
          const now = performance.now();
          if (now - reported >= REPORT_MILLISECONDS) {
            reported = now;
            self.postMessage({ read: offset, size: file.size });
          }
        }
        const from = offset - sliceAt;
        const n = Math.min(capacity, slice.length - from);
        for (let i = 0; i < n; i++) heap[buffer + i] = slice.charCodeAt(from + i);
        return n;
      };
      const answer = module.loadSceneSlices(name, model);
      slice = null;
      self.postMessage({ answer });
    };
  }

  // The worker, made once and kept; a cancelled load ends it. Its script
  // is the module's own (the function createMiradorModule) and sceneWorker,
  // so that it starts also from a folder; the page's compiled WebAssembly is
  // its first message.
  let workerUrl = null;
  function newWorker() {
    if (!workerUrl) {
      const source = 'var _scriptDir = undefined;\nvar createMiradorModule = ' + createMiradorModule.toString() +
        ';\n(' + sceneWorker.toString() + ')();\n';
      workerUrl = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    }
    const worker = new Worker(workerUrl);
    worker.postMessage({ wasm: state.module.wasmModule });
    return worker;
  }

  const loading = { id: 0, worker: null, cancel: null };

  // Reads `file` in the worker: resolves with its answer, or with null once
  // cancelled; `progress(fraction)` follows it.
  function readInWorker(name, file, progress) {
    if (!loading.worker) loading.worker = newWorker();
    const worker = loading.worker;
    const id = ++loading.id;
    return new Promise((resolve) => {
      const end = (answer) => {
        worker.onmessage = null;
        worker.onerror = null;
        loading.cancel = null;
        resolve(answer);
      };
      loading.cancel = () => {
        // The worker may be held in a read: it goes, and a new one reads
        // the next file. An answer already on its way is dropped with it.
        worker.terminate();
        if (loading.worker === worker) loading.worker = null;
        end(null);
      };
      worker.onmessage = (event) => {
        if (id !== loading.id) return;
        if (event.data.answer) end(event.data.answer);
        else if (event.data.size > 0) progress(event.data.read / event.data.size);
      };
      worker.onerror = (event) => {
        event.preventDefault();
        worker.terminate();
        if (loading.worker === worker) loading.worker = null;
        // The worker's module stopped (most likely out of memory).
        end({ ok: false, kind: 'memory', code: 0, message: '', record: 0, number: 0, line: 0, offset: 0,
          text: new Uint8Array(0) });
      };
      worker.postMessage({ name, file, model: state.module.modelBytes() });
    });
  }

  // Nothing but the progress dialog takes input while a load runs.
  function excludeInput(excluded) {
    for (const id of ['Desktop', 'Etapas']) $(id).inert = excluded;
  }

  // The files the user chose or dropped, by the name the viewer knows
  // them by, until the viewer asks for one.
  const chosen = new Map();

  // "Abrir...": a camera file is taken as "Abrir cámara..." takes it; for
  // a scene the viewer asks for the file to be loaded (apply's load).
  async function openFile(file) {
    if (state.busy) return;
    const head = await firstBytes(file);
    if (state.busy) return;
    chosen.set(file.name, file);
    run((texts) => state.module.openPath(texts, file.name, head));
    await (state.loadDone || Promise.resolve());
  }

  async function loadScene(name) {
    const file = chosen.get(name);
    const focus = focusToRestore();
    state.loading = true;
    state.busy = true;
    let done;
    state.loadDone = new Promise((resolve) => { done = resolve; });
    excludeInput(true);
    const dialog = $('ProgressDialog1');
    const bar = $('ProgressDialog1Bar');
    let fraction = 0;
    bar.value = 0;
    const timer = setTimeout(() => {
      $('ProgressDialog1Text').textContent = state.module.openingText(name);
      bar.value = Math.floor(fraction * PROGRESS_STEPS);
      dialog.showModal();
      $('ProgressDialog1Cancel').focus();
    }, PROGRESS_DELAY);
    const answer = file ? await readInWorker(name, file, (f) => {
      fraction = f;
      if (dialog.open) bar.value = Math.floor(f * PROGRESS_STEPS);
    }) : null;
    clearTimeout(timer);
    if (dialog.open) dialog.close();
    excludeInput(false);
    state.loading = false;
    state.busy = false;
    restoreFocus(focus);
    // Cancelled (null): nothing changes.
    apply(state.module.sceneLoaded(joinedTexts(), name, answer));
    state.loadDone = null;
    done();
  }

  function cancelLoad() { if (loading.cancel) loading.cancel(); }

  function fitCommand() { run((texts) => state.module.fit(texts)); }

  function initialCameraCommand() { run((texts) => state.module.initialCamera(texts)); }

  // "Guardar imagen...": the scene's picture as the PNG file the renderer
  // writes for the same camera, offered as a download.
  function pngBytes() { return MiradorPng.encode(state.module.scenePngPicture()); }

  function savePictureCommand() { run((texts) => state.module.savePicture(texts)); }

  // A file's first bytes, as many as a camera file may have and one more,
  // so that the viewer reads it as it reads a file of that size; null when
  // it cannot be read.
  async function firstBytes(file) {
    try {
      return new Uint8Array(await file.slice(0, state.module.maxCameraFileSize() + 1).arrayBuffer());
    } catch (e) {
      return null;
    }
  }

  // "Abrir cámara...": the fields and the projection of a camera file, then
  // a redraw; "Guardar cámara...": the fields as a camera file, downloaded.
  async function openCameraFile(file) {
    if (state.busy) return;
    const head = await firstBytes(file);
    run((texts) => state.module.openCamera(texts, file.name, head));
  }

  // A file dropped on the page: a camera file or a scene, as the viewer
  // tells them apart. One dropped while a scene file loads is the viewer's
  // to open once the load is over; while a box is open, none is taken.
  async function openDropped(file) {
    if (state.busy && !state.loading) return;
    const head = await firstBytes(file);
    if (state.busy && !state.loading) return;
    chosen.set(file.name, file);
    const shown = state.module.openPath(joinedTexts(), file.name, head);
    if (!state.loading) clearInvalid();
    apply(shown);
  }

  function saveCameraCommand() { run((texts) => state.module.saveCamera(texts)); }

  // The scene's gestures, as in the desktop's scene window: a drag orbits
  // the camera about the model (with Shift, pans), the whole drag one step
  // of "Deshacer"; the wheel and + and - zoom; the arrow keys orbit (with
  // Shift, pan). Each draws as the redraw command draws the fields' texts.
  const WHEEL_NOTCH = { 0: 100, 1: 3, 2: 1 };  // pixels, lines, pages a notch
  function bindSceneGestures() {
    const scene = $('Scene');
    let drag = null;
    let wheelRest = 0;
    // On a touch screen one finger orbits; two pan (their midpoint) and
    // pinch (their distance), the whole touch one step of "Deshacer".
    const touches = new Map();
    let pinch = null;
    const pinchOf = () => {
      const [a, b] = [...touches.values()];
      return { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, d: Math.hypot(a.x - b.x, a.y - b.y) };
    };
    scene.addEventListener('pointerdown', (e) => {
      if (e.pointerType === 'touch' && drag && touches.size === 1 && !state.busy) {
        scene.setPointerCapture(e.pointerId);
        touches.set(e.pointerId, { x: e.clientX, y: e.clientY });
        pinch = pinchOf();
        return;
      }
      if (e.button !== 0 || drag || state.busy) return;
      scene.focus({ preventScroll: true });
      scene.setPointerCapture(e.pointerId);
      drag = { x: e.clientX, y: e.clientY, id: e.pointerId };
      if (e.pointerType === 'touch') touches.set(e.pointerId, { x: e.clientX, y: e.clientY });
      clearInvalid();
      state.module.beginGesture();
    });
    scene.addEventListener('pointermove', (e) => {
      if (pinch && touches.has(e.pointerId)) {
        touches.set(e.pointerId, { x: e.clientX, y: e.clientY });
        const now = pinchOf();
        const dx = now.x - pinch.x;
        const dy = now.y - pinch.y;
        const factor = pinch.d > 0 && now.d > 0 ? now.d / pinch.d : 1;
        pinch = now;
        if (state.busy) return;
        if (dx !== 0 || dy !== 0) apply(state.module.drag(joinedTexts(), dx, dy, true), false, true);
        if (factor !== 1) apply(state.module.zoom(joinedTexts(), factor), false, true);
        return;
      }
      if (!drag || e.pointerId !== drag.id) return;
      const dx = e.clientX - drag.x;
      const dy = e.clientY - drag.y;
      if (dx === 0 && dy === 0) return;
      drag.x = e.clientX;
      drag.y = e.clientY;
      if (!state.busy) apply(state.module.drag(joinedTexts(), dx, dy, e.shiftKey), false, true);
    });
    const endDrag = (e) => {
      if (touches.has(e.pointerId)) {
        touches.delete(e.pointerId);
        if (pinch) {
          // The finger left goes on orbiting from where it is.
          pinch = null;
          const [id, at] = [...touches.entries()][0] || [];
          if (drag && id !== undefined) drag = { x: at.x, y: at.y, id };
          if (touches.size > 0) return;
        }
      }
      if (!drag || e.pointerId !== drag.id) return;
      drag = null;
      touches.clear();
      state.module.endGesture();
    };
    scene.addEventListener('pointerup', endDrag);
    scene.addEventListener('pointercancel', endDrag);
    scene.addEventListener('wheel', (e) => {
      e.preventDefault();
      wheelRest -= e.deltaY / (WHEEL_NOTCH[e.deltaMode] || 100);
      const notches = Math.trunc(wheelRest);
      wheelRest -= notches;
      if (notches !== 0) run((texts) => state.module.wheel(texts, notches));
    }, { passive: false });
    const ARROWS = { ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3 };
    scene.addEventListener('keydown', (e) => {
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      if (e.key in ARROWS) {
        e.preventDefault();
        run((texts) => state.module.arrowKey(texts, ARROWS[e.key], e.shiftKey));
      } else if (e.key === '+' || e.key === '=' || e.key === '-') {
        e.preventDefault();
        run((texts) => state.module.wheel(texts, e.key === '-' ? -1 : 1));
      }
    });
  }

  // "Ver > Proyecciones clásicas": one entry per classic projection, as the
  // module lists them.
  function addPresetEntries() {
    const group = $('ProyeccionesClasicas1');
    for (const p of state.module.presets()) {
      const entry = document.createElement('button');
      entry.type = 'button';
      entry.id = 'Proyeccion_' + p.key;
      entry.setAttribute('role', 'menuitem');
      entry.tabIndex = -1;
      entry.textContent = p.name;
      entry.addEventListener('click', () => {
        closeMenus(true);
        run((texts) => state.module.preset(texts, p.key));
      });
      group.appendChild(entry);
    }
  }

  // "Editar > Deshacer" and "Rehacer": the camera drawn before or after.
  function undoCommand() { run((texts) => state.module.undo(texts)); }
  function redoCommand() { run((texts) => state.module.redo(texts)); }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // ---- "Etapas" ----

  const WORLD_VIEW = { azimuth: -55, elevation: 45, zoom: 1 };
  const NORMALIZED_VIEW = { azimuth: 30, elevation: 25, zoom: 1 };
  const STEP_VIEW = { azimuth: -35, elevation: 30, zoom: 1 };

  function numberCell(row, cell) {
    // A number's cell: [as shown, exact]; the exact text is its tooltip.
    const td = row.insertCell();
    if (Array.isArray(cell)) {
      td.textContent = cell[0];
      td.title = cell[1];
    } else {
      td.textContent = cell === undefined ? '' : cell;
    }
    return td;
  }

  function tableOf(caption, head, rows) {
    const table = document.createElement('table');
    if (caption) table.createCaption().textContent = caption;
    const h = table.createTHead().insertRow();
    for (const cell of head) {
      const th = document.createElement('th');
      th.textContent = cell;
      h.appendChild(th);
    }
    const body = table.createTBody();
    for (const row of rows) {
      const r = body.insertRow();
      for (const cell of row) numberCell(r, cell);
    }
    return table;
  }

  function exactNumbers() { return $('NumerosExactos').checked; }

  // A text or a property written only when it changes: a drag's every
  // redraw writes the same caption and status again, which the browser
  // would lay out and paint again.
  function setText(element, text) { if (element.textContent !== text) element.textContent = text; }
  function setProperty(element, name, value) { if (element[name] !== value) element[name] = value; }

  // What each canvas of "Etapas" shows of the module's pictures: the
  // last one it was given, whole, and the rectangles written over it since
  // (labels); none when it shows something else. A new picture then needs
  // only the rectangle that changed and those put again.
  const canvasShows = new Map();
  function putPicture(id, image, changed) {
    const canvas = $(id);
    const context = canvas.getContext('2d');
    const shown = canvasShows.get(id);
    if (!shown || canvas.width !== image.width || canvas.height !== image.height || shown.width !== image.width ||
        shown.height !== image.height || !changed) {
      context.putImageData(image, 0, 0);
    } else {
      for (const [x, y, w, h] of shown.written) context.putImageData(image, 0, 0, x, y, w, h);
      const [x, y, w, h] = changed;
      if (w > 0 && h > 0) context.putImageData(image, 0, 0, x, y, w, h);
    }
    const now = { width: image.width, height: image.height, written: [] };
    canvasShows.set(id, now);
    return now;
  }
  // The canvas shows more than a picture and the rectangles it knows of.
  function canvasWritten(id) { canvasShows.delete(id); }

  function paintNothing(id, text) {
    canvasWritten(id);
    const canvas = $(id);
    if (canvas.width !== 360 || canvas.height !== 360) {
      canvas.width = 360;
      canvas.height = 360;
    }
    const context = canvas.getContext('2d');
    context.fillStyle = '#efefef';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = '#000';
    context.font = '11px sans-serif';
    context.fillText(text, 8, 16);
  }

  // "Etapas" after a redraw: at once, or for a burst at the next frame
  // (the last redraw of the frame; nothing between two frames is seen).
  let stagesPending = false;
  function followStages(burst) {
    if (!burst) {
      stagesPending = false;
      showStages();
      return;
    }
    if (stagesPending) return;
    stagesPending = true;
    requestAnimationFrame(flushStages);
  }
  function flushStages() {
    if (!stagesPending) return;
    stagesPending = false;
    if (!$('Etapas').open) return;
    // A burst's frames make only what is in view; once a frame passes
    // without a redraw, the rest follows.
    showStageParts(partsInView);
    if (partsStale !== 0) requestAnimationFrame(settleStages);
  }
  function settleStages() {
    if (!stagesPending && partsStale !== 0 && $('Etapas').open) showStages();
  }

  // The parts of "Etapas" in view (its box scrolls, and a small screen
  // shows only the step at first): the overview pictures and the tables,
  // each a bit of the module's `parts`. One left out by a burst and not
  // made since is stale, and made as soon as it comes into view.
  const STAGE_PARTS = { StageWorld: 1, StageNormalized: 2, EtapasTables: 4 };
  const ALL_PARTS = 7;
  let partsInView = ALL_PARTS;
  let partsStale = 0;
  let partsWatch = null;
  function watchStageParts() {
    if (partsWatch || typeof IntersectionObserver !== 'function') return;
    partsWatch = new IntersectionObserver((entries) => {
      for (const e of entries) {
        const bit = STAGE_PARTS[e.target.id];
        partsInView = e.isIntersecting ? partsInView | bit : partsInView & ~bit;
      }
      if ((partsStale & partsInView) !== 0 && $('Etapas').open && !stagesPending) showStages();
    }, { root: $('Etapas') });
    for (const id of Object.keys(STAGE_PARTS)) partsWatch.observe($(id));
  }

  // A picture's bytes as the module hands them (a view of its memory, good
  // until the next call into it), without a copy.
  function pixelsOf(rgba) { return new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length); }

  // The tables in place: a redraw of the same model changes the numbers,
  // not the rows, so only the cells whose text changed are written.
  function showTables(tables, specs) {
    const same = tables.children.length === specs.length && specs.every((t, i) => {
      const table = tables.children[i];
      return table.tBodies[0].rows.length === t.rows.length && (t.rows.length === 0 ||
        table.tBodies[0].rows[0].cells.length === t.rows[0].length) && table.caption.textContent === t.caption;
    });
    if (!same) {
      tables.replaceChildren(...specs.map((t) => tableOf(t.caption, t.head, t.rows)));
      return;
    }
    specs.forEach((t, i) => {
      const table = tables.children[i];
      t.head.forEach((text, c) => {
        const th = table.tHead.rows[0].cells[c];
        if (th.textContent !== text) th.textContent = text;
      });
      t.rows.forEach((row, r) => {
        const cells = table.tBodies[0].rows[r].cells;
        row.forEach((cell, c) => {
          const [text, title] = Array.isArray(cell) ? cell : [cell === undefined ? '' : cell, null];
          const td = cells[c];
          if (td.textContent !== text) td.textContent = text;
          if (title !== null && td.title !== title) td.title = title;
          if (title === null && td.hasAttribute('title')) td.removeAttribute('title');
        });
      });
    });
  }

  function showStages() { showStageParts(ALL_PARTS); }
  // "Etapas" with only the `parts` (STAGE_PARTS' bits) of it made again.
  function showStageParts(parts) {
    stagesPending = false;
    const v = state.stageViews;
    const s = state.module.stages(v.world.azimuth, v.world.elevation, v.world.zoom,
      v.normalized.azimuth, v.normalized.elevation, v.normalized.zoom, exactNumbers(), parts);
    partsStale = ALL_PARTS & ~parts;
    if (s.beforeDrawing) {
      const b = s.beforeDrawing;
      endMove();
      for (const id of ['StageWorld', 'StageNormalized', 'EtapaPaso']) paintNothing(id, b.nothing);
      $('TituloPaso').textContent = '';
      $('FactorPaso').textContent = '';
      $('EtapasStatus').textContent = b.status;
      $('EtapasTables').replaceChildren();
      return;
    }
    for (const [id, picture] of [['StageWorld', s.world], ['StageNormalized', s.normalized]]) {
      if (!picture) continue;  // out of view
      const context = $(id).getContext('2d');
      if (picture.rgba) {
        putPicture(id, new ImageData(pixelsOf(picture.rgba), picture.side, picture.side), picture.changed);
      } else {
        canvasWritten(id);
        context.fillStyle = '#efefef';
        context.fillRect(0, 0, 360, 360);
      }
      if (picture.failure) {
        canvasWritten(id);
        context.fillStyle = '#000';
        context.fillText(picture.failure, 8, 16);
      }
    }
    showStep();
    setText($('EtapasStatus'), s.status);
    setProperty($('GuardarTraza'), 'disabled', !s.traceSavable);
    if (!s.matrices) return;  // the tables are out of view
    const specs = [];
    for (const m of s.matrices) {
      const rows = m.rows.map((row, i) => [String(i + 1)].concat(row));
      // The viewport's matrix ends with the row that makes a pixel of X', Y', W'.
      if (m.viewport && s.pixelRow) rows.push(s.pixelRow.concat(['', '']));
      specs.push({ caption: m.label + ': ' + m.meaning, head: ['', '1', '2', '3', '4'], rows });
    }
    specs.push({ caption: s.tableTitles[1], head: s.vertexHeaders, rows: s.vertices.map((vx) => [String(vx.number), vx.world,
      vx.viewReference || '-', vx.normalized]) });
    specs.push({ caption: s.tableTitles[2], head: s.edgeHeaders, rows: s.edges.map((e) => [String(e.number), e.vertices,
      e.fate, e.enter || '', e.leave || '', e.pixels || '']) });
    showTables($('EtapasTables'), specs);
  }

  // ---- the step view of "Etapas" ----

  // The step the slider shows, by the core's number of it (the device
  // picture after the last); -1 until the first showing, which opens at the
  // last step before the device picture.
  const DEVICE_STEP = 8;
  // The motion between steps is the module's (the layer's frames and their
  // timing); the page only asks it for a frame at each of the screen's.
  const move = { running: false, framed: false, done: Promise.resolve(), settle: null };
  let stepNumbers = [];

  function stepAt(position) { return position < stepNumbers.length ? stepNumbers[position] : DEVICE_STEP; }

  // The slider's step: its caption, its picture and its factor's matrix.
  function showStep() {
    const v = state.stageViews.step;
    const shown = state.module.stepView(state.step, v.azimuth, v.elevation, v.zoom, exactNumbers(), stepSide());
    if (shown.nothing) {
      paintNothing('EtapaPaso', shown.nothing);
      return null;
    }
    stepNumbers = shown.steps;
    const slider = $('PasoEtapa');
    setProperty(slider, 'max', String(shown.steps.length));
    setProperty(slider, 'value', String(shown.position));
    state.step = stepAt(shown.position);
    if (slider.getAttribute('aria-valuetext') !== shown.caption) slider.setAttribute('aria-valuetext', shown.caption);
    setText($('TituloPaso'), shown.caption);
    setText($('FactorPaso'), shown.factor);
    paintStep(shown.picture);
    return shown;
  }

  const LABEL_HEIGHT = 13;

  // The step picture's side: as large as the page lays its canvas out,
  // measured again when the window's size changes (a measure lays the page
  // out, which a drag's every move should not pay for).
  let measuredSide = 0;
  function stepSide() {
    if (measuredSide === 0) measuredSide = Math.max(240, Math.round($('EtapaPaso').clientWidth || 360));
    return measuredSide;
  }

  // The texts of a step picture in the boxes the module laid out (the
  // renderer's boxes, measured in DejaVu Sans): each label on the
  // background, its leader line to its point, and the legend's entries.
  // The page has no font library of its own: the canvas writes them.
  function drawTexts(context, picture) {
    context.save();
    context.font = `${picture.fontSize}px "DejaVu Sans", "Liberation Sans", Arial, sans-serif`;
    context.textBaseline = 'alphabetic';
    context.textAlign = 'start';
    for (const l of picture.labels) {
      const [x, y, w, h] = l.box;
      if (w <= 0) continue;
      if (l.leader) {
        context.strokeStyle = picture.textColour;
        context.lineWidth = 1;
        context.beginPath();
        context.moveTo(l.x + 0.5, l.y + 0.5);
        context.lineTo(l.end[0] + 0.5, l.end[1] + 0.5);
        context.stroke();
      }
    }
    for (const l of picture.labels) {
      const [x, y, w, h] = l.box;
      if (w <= 0) continue;
      context.fillStyle = picture.background;
      context.fillRect(x, y, w, h);
      context.fillStyle = picture.textColour;
      context.fillText(l.text, x + 1, y + 1 + picture.ascent, w - 1);
    }
    for (const e of picture.legend || []) {
      context.fillStyle = e.colour;
      context.fillText(e.text, e.x, e.y);
    }
    context.restore();
  }

  // A picture's labels as the module hands them (their texts a line each,
  // nine numbers each: the point, the box, whether a leader joins them and
  // the leader's end) as the labels drawTexts writes: [{text, x, y, box [x,
  // y, width, height], leader, end [x, y]}].
  function labelsOf(picture) {
    const n = picture.labelNumbers;
    const texts = n.length > 0 ? picture.labelTexts.split('\n') : [];
    return texts.map((text, i) => {
      const k = 9 * i;
      return { text, x: n[k], y: n[k + 1], box: [n[k + 2], n[k + 3], n[k + 4], n[k + 5]], leader: n[k + 6] !== 0,
        end: [n[k + 7], n[k + 8]] };
    });
  }

  // Where drawTexts writes on a picture: each label's box and its leader
  // line, with room around them for the glyphs and the lines' smoothing.
  function writtenRectangles(picture) {
    const out = [];
    const room = picture.fontSize;
    const clipped = (x0, y0, x1, y1) => {
      const x = Math.max(0, Math.floor(x0)), y = Math.max(0, Math.floor(y0));
      const w = Math.min(picture.width, Math.ceil(x1)) - x, h = Math.min(picture.height, Math.ceil(y1)) - y;
      if (w > 0 && h > 0) out.push([x, y, w, h]);
    };
    for (const l of picture.labels) {
      const [x, y, w, h] = l.box;
      if (w <= 0) continue;
      clipped(x - room, y - room, x + w + room, y + h + room);
      if (l.leader) {
        clipped(Math.min(l.x, l.end[0]) - 2, Math.min(l.y, l.end[1]) - 2, Math.max(l.x, l.end[0]) + 3, Math.max(l.y, l.end[1]) + 3);
      }
    }
    return out;
  }

  // The module's picture of the step, and over it the labels in their
  // boxes, or why it cannot be drawn.
  let stepBytes = null;
  let stepSerial = 0;  // the module's last step picture painted
  function paintStep(picture) {
    // A picture the module has drawn another over since (a move's frame
    // when the step itself was shown first) has lost its bytes: the canvas
    // keeps the newer one. One that follows another not painted is painted
    // whole.
    if (picture.serial <= stepSerial) return;
    const follows = picture.serial === stepSerial + 1;
    stepSerial = picture.serial;
    // The picture is kept (to save it, or a test to read it): its bytes
    // copied out of the module's memory, which its next call overwrites,
    // into the page's own buffer, made again only for another size. It
    // holds the module's last picture: only the rows that changed since
    // are copied.
    if (!stepBytes || stepBytes.length !== picture.rgba.length || !follows) {
      if (!stepBytes || stepBytes.length !== picture.rgba.length) stepBytes = new Uint8ClampedArray(picture.rgba.length);
      stepBytes.set(picture.rgba);
    } else if (picture.changed[3] > 0) {
      const row = picture.width * 4;
      const from = picture.changed[1] * row;
      stepBytes.set(picture.rgba.subarray(from, from + picture.changed[3] * row), from);
    }
    picture.rgba = stepBytes;
    picture.labels = labelsOf(picture);
    state.stepPicture = picture;
    const canvas = $('EtapaPaso');
    if (canvas.width !== picture.width || canvas.height !== picture.height) {
      canvasWritten('EtapaPaso');
      canvas.width = picture.width;
      canvas.height = picture.height;
    }
    const context = canvas.getContext('2d');
    const shown = putPicture('EtapaPaso', new ImageData(picture.rgba, picture.width, picture.height),
      follows ? picture.changed : null);
    context.textBaseline = 'top';
    if (picture.labels.length > 0) {
      drawTexts(context, picture);
      shown.written = writtenRectangles(picture);
    }
    if (picture.device || picture.failure) canvasWritten('EtapaPaso');
    if (picture.device) {
      // The picture is shown scaled to the view: the note keeps its size.
      const scale = picture.width / 360;
      const note = picture.note;
      context.font = `${Math.round(11 * scale)}px "Liberation Sans", Arial, sans-serif`;
      const width = context.measureText(note).width + 6 * scale;
      context.fillStyle = 'rgba(239, 239, 239, 0.816)';
      context.fillRect(2 * scale, 2 * scale, width, (LABEL_HEIGHT + 2) * scale);
      context.fillStyle = '#000';
      context.fillText(note, 5 * scale, 3 * scale);
    }
    if (picture.failure) {
      context.fillStyle = '#000';
      context.textAlign = 'center';
      const words = picture.failureText.split(' ');
      const lines = [];
      for (const word of words) {
        const last = lines.length - 1;
        if (last >= 0 && context.measureText(lines[last] + ' ' + word).width <= canvas.width - 16) lines[last] += ' ' + word;
        else lines.push(word);
      }
      const top = canvas.height / 2 - (lines.length * 14) / 2;
      lines.forEach((line, i) => context.fillText(line, canvas.width / 2, top + i * 14));
      context.textAlign = 'start';
    }
  }

  // A caption without its mnemonic's "&" (the shortcut is the button's
  // aria-keyshortcuts).
  function caption(text) { return text.replace('&', ''); }

  // The no-animation check box, checked from the start where the system
  // asks for reduced motion.
  function systemReducedMotion() {
    return Boolean(window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches);
  }
  function reducedMotion() { return $('SinAnimacion').checked || systemReducedMotion(); }

  // Ends the frames of a move: the step itself shows.
  function endMove() {
    move.running = false;
    move.framed = false;
    if (move.settle) move.settle();
    move.settle = null;
  }

  // The module's motion: a new position shows its step, a frame is
  // painted, and the frames go on while the module says it moves.
  function followMotion(motion) {
    const play = $('Reproducir');
    if (play && state.stagesTexts) play.textContent = caption(motion.playing ? state.stagesTexts.stop : state.stagesTexts.play);
    if (stepAt(motion.position) !== state.step) {
      state.step = stepAt(motion.position);
      move.running = false;
      showStep();
    }
    if (motion.picture) {
      paintStep(motion.picture);
      move.framed = true;
    } else if (move.framed) {
      move.framed = false;
      move.running = false;
      showStep();
    }
    if (!motion.moving) {
      endMove();
      return;
    }
    if (move.running) return;
    move.running = true;
    if (!move.settle) move.done = new Promise((resolve) => { move.settle = resolve; });
    const frame = (now) => {
      if (!move.running) return;
      move.running = false;
      const v = state.stageViews.step;
      followMotion(state.module.stageTick(now, v.azimuth, v.elevation, v.zoom, stepSide()));
    };
    requestAnimationFrame(frame);
  }

  // A move by one step shows the volume deforming and the observer
  // following; the end is the step itself.
  function stepChanged() {
    const position = Number($('PasoEtapa').value);
    // The move starts from the step shown until now (showing the new one
    // makes it the view's).
    const motion = state.module.stageMoveTo(position, performance.now(), reducedMotion());
    state.step = stepAt(position);
    const shown = showStep();
    if (!shown) return;
    const v = state.stageViews.step;
    if (motion.moving) followMotion(state.module.stageTick(performance.now(), v.azimuth, v.elevation, v.zoom, stepSide()));
  }

  // "Reproducir": every step in turn; again, stop.
  function playCommand() {
    const motion = state.module.stagePlay(performance.now(), reducedMotion());
    move.framed = false;
    state.step = stepAt(motion.position);
    showStep();
    followMotion(motion);
  }

  // "Guardar etapa..." and "Guardar traza...": a name and a type, as the
  // desktop's save dialogs ask, then a download.
  // Their titles, names and types are the module's (stagesTexts).
  function askSave(kind) {
    const k = state.stagesTexts[kind];
    const box = $('GuardarDialogo');
    $('GuardarDialogoTitle').textContent = k.title;
    const type = $('GuardarTipo');
    type.replaceChildren(...k.types.map(([value, text]) => new Option(text, value)));
    const name = $('GuardarNombre');
    name.value = k.name + '.' + k.types[0][0];
    // A new type changes the name's extension.
    type.onchange = () => { name.value = name.value.replace(/(\.[^.]*)?$/, '.' + type.value); };
    // A step's picture at the side the user picks (a handout); the device
    // picture at the scene's size.
    const stepsSide = kind === 'stage' && state.step !== DEVICE_STEP;
    $('GuardarLadoFila').hidden = !stepsSide;
    $('GuardarLado').value = String(state.stepPicture && !state.stepPicture.device ? state.stepPicture.width : 360);
    state.busy = true;
    box.returnValue = '';
    box.addEventListener('close', () => {
      state.busy = false;
      const side = Math.round(Number($('GuardarLado').value)) || 0;
      if (box.returnValue === 'ok' && name.value.trim() !== '') saveCommand(kind, name.value.trim(), stepsSide ? side : 0);
    }, { once: true });
    box.showModal();
    name.focus();
    name.setSelectionRange(0, name.value.lastIndexOf('.') > 0 ? name.value.lastIndexOf('.') : name.value.length);
  }

  // What the desktop writes for the name: SVG for ".svg", else PNG; JSON
  // for ".json", else text.
  async function savedFile(kind, name, side) {
    if (kind === 'stage') {
      const svg = /\.svg$/i.test(name);
      const answer = state.module.saveStage(svg, side);
      if (!answer.ok) return answer;
      if (svg) return { ok: true, blob: new Blob([answer.svg], { type: 'image/svg+xml' }) };
      if (answer.picture) return { ok: true, blob: new Blob([MiradorPng.encode(answer.picture)], { type: 'image/png' }) };
      // A step as a handout: the module's lines and legend band, the texts
      // written in their boxes here.
      const stage = answer.stage;
      stage.labels = labelsOf(stage);
      const canvas = document.createElement('canvas');
      canvas.width = stage.width;
      canvas.height = stage.height;
      const context = canvas.getContext('2d');
      context.putImageData(new ImageData(new Uint8ClampedArray(stage.rgba), stage.width, stage.height), 0, 0);
      drawTexts(context, stage);
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
      return { ok: true, blob };
    }
    const json = /\.json$/i.test(name);
    const answer = state.module.saveTrace(json);
    // Nothing while an open exercise hides a part of the trace.
    if (!answer) return null;
    if (!answer.ok) return answer;
    return { ok: true, blob: new Blob([answer.text], { type: json ? 'application/json' : 'text/plain' }) };
  }

  async function saveCommand(kind, name, side) {
    // A move ends first: what is saved is the step itself.
    if (move.framed) showStep();
    endMove();
    const file = await savedFile(kind, name, side);
    if (!file) return;
    if (!file.ok) {
      report(file);
      return;
    }
    download(file.blob, name);
  }

  function resetStageViews() {
    state.stageViews = { world: { ...WORLD_VIEW }, normalized: { ...NORMALIZED_VIEW }, step: { ...STEP_VIEW } };
  }

  // Drag, wheel, double click and keys turn, zoom and reset a view, which
  // `redraw` then draws again; `still` says when the view does not turn
  // (the device picture).
  function bindStageView(id, key, initial, redraw = showStages, still = () => false) {
    const canvas = $(id);
    let drag = null;
    canvas.addEventListener('pointerdown', (e) => { drag = { x: e.clientX, y: e.clientY }; canvas.setPointerCapture(e.pointerId); });
    // The observer turns and zooms as the module says, as on the desktop.
    const moved = (how, a = 0, b = 0) => {
      const v = state.stageViews[key];
      const next = state.module.observerMoved(v.azimuth, v.elevation, v.zoom, how, a, b);
      if (next) state.stageViews[key] = next;
      return next;
    };
    canvas.addEventListener('pointermove', (e) => {
      if (!drag || still()) return;
      moved('drag', e.clientX - drag.x, e.clientY - drag.y);
      drag = { x: e.clientX, y: e.clientY };
      redraw();
    });
    canvas.addEventListener('pointerup', () => { drag = null; });
    canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      if (still()) return;
      moved('wheel', e.deltaY < 0 ? 1 : e.deltaY > 0 ? -1 : 0);
      redraw();
    }, { passive: false });
    canvas.addEventListener('dblclick', () => { state.stageViews[key] = { ...initial }; redraw(); });
    canvas.addEventListener('keydown', (e) => {
      const turns = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', '+', '-'].includes(e.key);
      if (turns && still()) {
        e.preventDefault();
        return;
      }
      if (e.key === 'Home') {
        state.stageViews[key] = { ...initial };
      } else if (!turns || !moved(e.key)) {
        return;
      }
      e.preventDefault();
      redraw();
    });
  }

  // "Etapas" beside the scene window where the screen has room there for
  // its step picture (the scene comes to the front on each redraw, so
  // neither then covers the other), narrow where it must (1024 x 768: the
  // pictures one over another, the step first), else where the style puts
  // it.
  const BESIDE_LEAST = 280;
  // The page's column `gap` pixels right of the scene window.
  function besideScene(gap) {
    const scene = $('Scene').closest('.window') || $('Scene');
    return Math.ceil(scene.getBoundingClientRect().right) + gap;
  }
  function placeStages() {
    if (state.presenting) {
      placePresentation();
      return;
    }
    const box = $('Etapas');
    const left = besideScene(8);
    const beside = document.documentElement.clientWidth - left - 8 >= BESIDE_LEAST;
    box.classList.toggle('beside', beside);
    if (beside) box.style.setProperty('--beside-left', `${left}px`);
  }

  function stagesCommand() {
    const box = $('Etapas');
    measuredSide = 0;
    state.module.setStagesShown(true);
    placeStages();
    if (!box.open) box.show();
    watchStageParts();
    showStages();
  }

  // ---- The presentation mode (the View menu's last entry) ----

  // The panel, the scene and "Etapas" (its step picture over its matrix,
  // larger) side by side across the screen, none over another, as the
  // desktop's presentation arranges its windows; again, the usual "Etapas".
  // The step picture takes what the screen leaves (the arrangement fits
  // 1024 x 768).
  const PRESENTATION_GAP = 8;
  function placePresentation() {
    const box = $('Etapas');
    const top = Math.max(0, Math.floor($('Form1').getBoundingClientRect().top));
    const left = besideScene(PRESENTATION_GAP);
    const room = document.documentElement.clientWidth - left - PRESENTATION_GAP;
    // Beside the scene where there is room for the least picture, else
    // where the style puts "Etapas".
    const beside = room >= 280;
    box.classList.toggle('presentbeside', beside);
    box.style.setProperty('--present-left', `${left}px`);
    box.style.setProperty('--present-top', `${top}px`);
    // The picture as large as the box's width allows, then smaller by what
    // the rest of "Etapas" leaves no room for under it.
    const width = beside ? room : box.clientWidth;
    let side = Math.max(240, Math.min(720, Math.floor(width - 26)));
    box.style.setProperty('--present-side', `${side}px`);
    // (Its texts wrap anew at each side: measured until it fits.)
    for (let i = 0; i < 3; i++) {
      const over = box.scrollHeight - box.clientHeight;
      if (over <= 0 || side <= 240) break;
      side = Math.max(240, side - over);
      box.style.setProperty('--present-side', `${side}px`);
    }
    measuredSide = 0;
  }

  function presentationCommand(on) {
    if (on === state.presenting) return;
    state.presenting = on;
    const entry = $('ModoPresentacion1');
    entry.setAttribute('aria-checked', String(on));
    document.body.classList.toggle('presenting', on);
    const box = $('Etapas');
    box.classList.toggle('presentation', on);
    if (!on) {
      box.classList.remove('presentbeside');
      state.module.setStagePresentation(false, 0);
      measuredSide = 0;
      if (box.open) {
        placeStages();
        showStep();
      }
      return;
    }
    // The labels as large as the mode's text.
    const size = Math.round(parseFloat(getComputedStyle($('TituloPaso')).fontSize) || 15);
    state.module.setStagePresentation(true, size);
    stagesCommand();
    // Measured again now that "Etapas" shows its step at the mode's sizes.
    placePresentation();
    showStep();
  }

  // "Copiar como LaTeX" and "Copiar como CSV (tabulado)": the factor's
  // matrix on the clipboard, from the factor's menu (its context menu, or
  // the menu key or Shift+F10 on it).
  function copyText(text) {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      return navigator.clipboard.writeText(text).catch(() => copyThroughSelection(text));
    }
    copyThroughSelection(text);
    return Promise.resolve();
  }
  function copyThroughSelection(text) {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    (document.querySelector('dialog[open]') || document.body).appendChild(area);
    area.select();
    try { document.execCommand('copy'); } catch (e) { /* nothing to copy to */ }
    area.remove();
  }
  function closeCopyMenu(refocus) {
    const menu = $('CopiarMenu');
    if (menu.hidden) return;
    menu.hidden = true;
    if (refocus) $('FactorPaso').focus();
  }
  function openCopyMenu(x, y, fromKeyboard) {
    const menu = $('CopiarMenu');
    const none = state.module.copiedFactor(true) === '';
    for (const id of ['CopiarLatex', 'CopiarCsv']) $(id).disabled = none;
    menu.hidden = false;
    const w = menu.offsetWidth;
    const h = menu.offsetHeight;
    menu.style.left = `${Math.max(0, Math.min(x, document.documentElement.clientWidth - w))}px`;
    menu.style.top = `${Math.max(0, Math.min(y, document.documentElement.clientHeight - h))}px`;
    if (fromKeyboard || !none) (none ? menu : $('CopiarLatex')).focus();
  }
  function bindCopyMenu() {
    const factor = $('FactorPaso');
    factor.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      openCopyMenu(e.clientX, e.clientY, false);
    });
    factor.addEventListener('keydown', (e) => {
      if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) {
        e.preventDefault();
        const r = factor.getBoundingClientRect();
        openCopyMenu(r.left + 8, r.top + 8, true);
      }
    });
    const menu = $('CopiarMenu');
    menu.addEventListener('keydown', (e) => {
      const items = [...menu.querySelectorAll('button')].filter((b) => !b.disabled);
      if ((e.key === 'ArrowDown' || e.key === 'ArrowUp') && items.length > 0) {
        e.preventDefault();
        const j = items.indexOf(document.activeElement);
        items[(j + (e.key === 'ArrowDown' ? 1 : items.length - 1) + (j < 0 ? 1 : 0)) % items.length].focus();
      } else if (e.key === 'Escape' || e.key === 'Tab') {
        e.preventDefault();
        e.stopPropagation();
        closeCopyMenu(true);
      }
    });
    const copy = (latex) => {
      const text = state.module.copiedFactor(latex);
      closeCopyMenu(true);
      if (text) copyText(text);
    };
    $('CopiarLatex').addEventListener('click', () => copy(true));
    $('CopiarCsv').addEventListener('click', () => copy(false));
    document.addEventListener('pointerdown', (e) => { if (!e.target.closest('#CopiarMenu')) closeCopyMenu(false); });
  }

  // The texts of the presentation's entry, the no-animation check box and
  // the copy menu, which come with the module.
  function bindStageExtras() {
    const t = state.stagesTexts;
    setCaption($('ModoPresentacion1'), t.presentation);
    setCaption($('SinAnimacionTexto'), t.reducedMotion);
    $('SinAnimacion').title = t.reducedMotionHelp;
    $('SinAnimacion').checked = systemReducedMotion();
    setCaption($('CopiarLatex'), t.copyLatex);
    setCaption($('CopiarCsv'), t.copyCsv);
  }

  // ---- "Archivo > Abrir ejercicio..." and the panel "Ejercicio" ----

  // A caption whose "&" marks its mnemonic, with that letter underlined.
  function setCaption(element, text) {
    const at = text.indexOf('&');
    if (at < 0 || at + 1 >= text.length) {
      element.textContent = text;
      return;
    }
    const letter = document.createElement('u');
    letter.textContent = text[at + 1];
    element.replaceChildren(text.slice(0, at), letter, text.slice(at + 2));
  }

  // The chosen files' first bytes, as many as a file of an exercise may
  // have and one more, so that the module reads each as it reads a file of
  // that size; null for a file that cannot be read.
  async function exerciseFiles(files) {
    const limit = state.exerciseTexts.maxFileSize;
    return Promise.all([...files].map(async (file) => {
      try {
        return { name: file.name, bytes: new Uint8Array(await file.slice(0, limit).arrayBuffer()) };
      } catch (e) {
        return { name: file.name, bytes: null };
      }
    }));
  }

  // "Abrir ejercicio...": the exercise and, chosen with it, the scene file
  // it names; the student's identifier when the exercise asks for it.
  async function openExerciseFiles(files) {
    if (state.busy || files.length === 0) return;
    // Answers typed and not saved are not lost without asking.
    const unsaved = state.module.unsavedAnswers();
    if (unsaved !== null && !window.confirm(unsaved)) return;
    const focus = focusToRestore();
    const chosenFiles = await exerciseFiles(files);
    if (state.busy) return;
    clearInvalid();
    exerciseStep(state.module.openExercise(joinedTexts(), chosenFiles), focus);
  }

  // Where the opening stands: the identifier to ask, the panel to show, or
  // the error's box. The focus goes to the first answer once the exercise
  // is open, else back where it was.
  function exerciseStep(shown, focus) {
    const kind = shown.exercise.kind;
    if (kind === 'ready') {
      showExercise(shown.exercise.panel);
      const first = document.querySelector('#EjercicioPreguntas input');
      if (first) focus = first;
    }
    apply(shown);
    if (kind === 'student') {
      askStudent(focus);
    } else if (shown.box) {
      if (shown.box.fields.length === 0) $('ErrorBox').addEventListener('close', () => restoreFocus(focus), { once: true });
    } else {
      restoreFocus(focus);
    }
  }

  // The student's identifier, as the teacher gave it: "Aceptar" once
  // something is typed; Escape or "Cancelar" leave everything as it was.
  function askStudent(focus) {
    const box = $('AlumnoDialogo');
    const input = $('AlumnoIdentificador');
    const accept = $('AlumnoAceptar');
    input.value = '';
    accept.disabled = true;
    input.oninput = () => { accept.disabled = input.value.trim() === ''; };
    state.busy = true;
    box.returnValue = '';
    box.addEventListener('close', () => {
      state.busy = false;
      const identifier = input.value.trim();
      if (box.returnValue === 'ok' && identifier !== '') {
        exerciseStep(state.module.giveStudent(joinedTexts(), identifier), focus);
      } else {
        state.module.cancelExercise();
        restoreFocus(focus);
      }
    }, { once: true });
    box.showModal();
    input.focus();
  }

  function paragraph(text, className) {
    const p = document.createElement('p');
    p.textContent = text;
    if (className) p.className = className;
    return p;
  }

  // The panel: title, student, statement, the picture to find the camera
  // of, and each question with its answer's field and its mark.
  function showExercise(panel) {
    $('EjercicioTitulo').textContent = panel.title;
    $('EjercicioAlumno').textContent = panel.student;
    $('EjercicioEnunciado').replaceChildren(...panel.statement.map((line) => paragraph(line)));
    $('EjercicioTamano').textContent = panel.size;
    $('EjercicioPalabras').textContent = panel.words;
    $('EjercicioTotal').textContent = '';
    const target = panel.target;
    $('EjercicioObjetivo').hidden = !target;
    if (target) {
      const canvas = $('EjercicioImagen');
      canvas.width = target.width;
      canvas.height = target.height;
      canvas.getContext('2d').putImageData(new ImageData(target.rgba, target.width, target.height), 0, 0);
    }
    const questions = panel.questions.map((q) => {
      const id = 'Pregunta' + q.number;
      const group = document.createElement('div');
      group.className = 'question';
      group.setAttribute('role', 'group');
      group.setAttribute('aria-labelledby', id);
      const heading = document.createElement('h3');
      heading.id = id;
      heading.textContent = q.heading;
      const text = paragraph(q.text);
      text.id = id + 'Texto';
      const form = paragraph(q.form, 'form');
      form.id = id + 'Forma';
      const input = document.createElement('input');
      input.type = 'text';
      input.id = 'Respuesta' + q.number;
      input.autocomplete = 'off';
      input.spellcheck = false;
      input.value = q.answer;
      input.setAttribute('aria-label', state.exerciseTexts.answerName);
      const mark = paragraph('', 'mark');
      mark.id = 'Nota' + q.number;
      input.setAttribute('aria-describedby', [text.id, form.id, mark.id].join(' '));
      input.addEventListener('input', () => state.module.setAnswer(q.number, input.value));
      input.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          checkCommand();
        }
      });
      group.append(heading, text, input, form, mark);
      return group;
    });
    $('EjercicioPreguntas').replaceChildren(...questions);
    $('Ejercicio1').hidden = false;
  }

  // "Comprobar": each question's mark beside it, and the total.
  function checkCommand() {
    if (state.busy) return;
    const check = state.module.checkAnswers();
    // A check that could not be made leaves no mark of an earlier one.
    for (const mark of document.querySelectorAll('#EjercicioPreguntas .mark')) {
      mark.textContent = '';
      mark.className = 'mark';
    }
    check.marks.forEach((m) => {
      const mark = $('Nota' + m.question);
      if (!mark) return;
      mark.textContent = m.text;
      mark.className = 'mark ' + (m.right ? 'right' : 'wrong');
    });
    $('EjercicioTotal').textContent = check.total;
  }

  // "Guardar respuestas...": the answer file, downloaded under the name the
  // viewer gives it; an answer that does not read is the box's instead.
  function saveAnswersCommand() {
    if (state.busy) return;
    const answer = state.module.saveAnswers();
    if (!answer) return;
    if (!answer.ok) {
      const focus = focusToRestore();
      report(answer);
      $('ErrorBox').addEventListener('close', () => restoreFocus(focus), { once: true });
      return;
    }
    download(new Blob([answer.text], { type: 'text/plain' }), answer.name);
  }

  function bindExercise() {
    // Leaving the page (closing it, reloading it) with answers typed and
    // not saved asks first.
    window.addEventListener('beforeunload', (event) => {
      if (state.module && state.module.unsavedAnswers() !== null) event.preventDefault();
    });
    const t = state.exerciseTexts;
    setCaption($('AbrirEjercicio1'), t.menu);
    $('Ejercicio1Title').textContent = t.window;
    setCaption($('Comprobar1'), t.check);
    setCaption($('GuardarRespuestas1'), t.save);
    $('AlumnoDialogoTitle').textContent = t.studentTitle;
    $('AlumnoEtiqueta').textContent = t.studentLabel;
    $('EjercicioObjetivoTitulo').textContent = t.targetTitle;
    $('EjercicioObjetivoNota').textContent = t.targetNote;
    $('OpenExerciseDialog1').title = t.openTitle;
    $('Comprobar1').addEventListener('click', checkCommand);
    $('GuardarRespuestas1').addEventListener('click', saveAnswersCommand);
    // Alt with the buttons' underlined letters, in the panel.
    $('Ejercicio1').addEventListener('keydown', (e) => {
      if (!e.altKey || state.busy) return;
      const key = e.key.toLowerCase();
      if (key === 'c') checkCommand();
      else if (key === 'g') saveAnswersCommand();
      else return;
      e.preventDefault();
      e.stopPropagation();
    });
    $('OpenExerciseDialog1').addEventListener('change', () => {
      const files = $('OpenExerciseDialog1').files;
      if (files.length > 0) openExerciseFiles(files);
    });
  }

  // ---- menus ----

  // At most one menu is open; every click on the page closes it. As on the
  // desktop, a menu takes the focus only while it is open: a click on it
  // leaves the focus where it was, and when it closes the focus goes back
  // to the control that had it.
  let openTitle = null;
  let focusBeforeMenu = null;
  function closeMenus(restore = false) {
    if (!openTitle) return;
    openTitle.setAttribute('aria-expanded', 'false');
    openTitle.nextElementSibling.hidden = true;
    openTitle = null;
    if (restore && (inMenus(document.activeElement) || document.activeElement === document.body)) {
      restoreFocus(focusBeforeMenu || $('Button1'));
    }
  }

  function inMenus(element) { return Boolean(element && element.closest && element.closest('.menubar')); }

  // Where the focus goes back after a command: the control that had it
  // before the command (or its menu) began.
  function focusToRestore() {
    const active = document.activeElement;
    if (active && active !== document.body && !inMenus(active)) return active;
    return focusBeforeMenu && focusBeforeMenu.isConnected ? focusBeforeMenu : $('Button1');
  }

  function restoreFocus(element) {
    if (element && element.isConnected) element.focus({ preventScroll: true });
  }

  function openMenu(title, focusFirst) {
    if (!openTitle && !inMenus(document.activeElement)) focusBeforeMenu = document.activeElement;
    closeMenus();
    // "Editar" offers what the viewer can undo and redo now.
    if (title.id === 'Editar1') {
      const can = state.module.editState(joinedTexts());
      $('Deshacer1').disabled = !can.undo;
      $('Rehacer1').disabled = !can.redo;
    }
    title.setAttribute('aria-expanded', 'true');
    openTitle = title;
    const items = title.nextElementSibling;
    items.hidden = false;
    if (focusFirst) {
      const first = items.querySelector('button:not(:disabled)');
      if (first) first.focus();
      else title.focus();
    }
  }

  function bindMenus() {
    const titles = [...document.querySelectorAll('.menutitle')];
    for (const title of titles) {
      // A click does not move the focus into the menu bar.
      title.addEventListener('mousedown', (e) => e.preventDefault());
      title.nextElementSibling.addEventListener('mousedown', (e) => e.preventDefault());
      title.addEventListener('click', () => {
        if (title.getAttribute('aria-expanded') === 'true') closeMenus();
        else openMenu(title, false);
      });
      // The entries as they stand (the classic projections come with the module).
      const entries = () => [...title.nextElementSibling.querySelectorAll('button')];
      title.nextElementSibling.addEventListener('keydown', (e) => {
        const items = entries();
        if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
          e.preventDefault();
          // Disabled entries are passed over.
          const enabled = items.filter((b) => !b.disabled);
          if (enabled.length === 0) return;
          const j = enabled.indexOf(document.activeElement);
          const down = e.key === 'ArrowDown';
          const next = j < 0 ? (down ? 0 : enabled.length - 1) : (j + (down ? 1 : enabled.length - 1)) % enabled.length;
          enabled[next].focus();
        } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
          e.preventDefault();
          const t = titles.indexOf(title);
          openMenu(titles[(t + (e.key === 'ArrowRight' ? 1 : titles.length - 1)) % titles.length], true);
        } else if (e.key === 'Escape') {
          closeMenus(true);
        }
      });
    }
    document.addEventListener('click', (e) => { if (!e.target.closest('.menu')) closeMenus(); });
    // Alt with a title's underlined letter opens its menu.
    document.addEventListener('keydown', (e) => {
      if (!e.altKey || state.busy) return;
      const key = e.key.toLowerCase();
      const title = key === 'a' ? $('Archivo1') : key === 'v' ? $('Ver1') : key === 'e' ? $('Editar1') : null;
      if (title) {
        e.preventDefault();
        openMenu(title, true);
      }
    });
    const command = (id, run) => $(id).addEventListener('click', () => { closeMenus(true); run(); });
    command('Abrir1', () => { $('OpenDialog1').value = ''; $('OpenDialog1').click(); });
    command('GuardarImagen1', savePictureCommand);
    command('AbrirCamara1', () => { $('OpenCameraDialog1').value = ''; $('OpenCameraDialog1').click(); });
    command('GuardarCamara1', saveCameraCommand);
    command('AbrirEjercicio1', () => { $('OpenExerciseDialog1').value = ''; $('OpenExerciseDialog1').click(); });
    command('AjustarAlModelo1', fitCommand);
    command('CamaraInicial1', initialCameraCommand);
    command('EtapasDelProceso1', stagesCommand);
    command('ModoPresentacion1', () => presentationCommand(!state.presenting));
    command('Deshacer1', undoCommand);
    command('Rehacer1', redoCommand);
    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z anywhere on the page, also in a field,
    // which has no undo of its own: they are the camera's.
    document.addEventListener('keydown', (e) => {
      if (!e.ctrlKey || e.altKey || e.metaKey) return;
      // A dialog's own text (the name to save under) keeps its undo.
      if (e.target.closest && e.target.closest('dialog')) return;
      // So do the answers of an exercise.
      if (e.target.closest && e.target.closest('#Ejercicio1')) return;
      const key = e.key.toLowerCase();
      const undo = key === 'z' && !e.shiftKey;
      const redo = (key === 'y' && !e.shiftKey) || (key === 'z' && e.shiftKey);
      if (!undo && !redo) return;
      e.preventDefault();
      if (undo) undoCommand();
      else redoCommand();
    }, true);
  }

  // What the first drawing needs, made while the module starts (index.html
  // started it): the fields, which hold the texts drawn, and the scene's
  // canvas.
  function prepare() {
    state.separator = decimalSeparator();
    buildFields();
    // The scene is opaque: its pixels go in as they are, with nothing to
    // premultiply.
    sceneContext = $('Scene').getContext('2d', { alpha: false });
  }

  // The handlers of the menus, "Etapas", the buttons, the dialogs and the
  // page, bound right after the first drawing, in its task (no event comes
  // before them).
  function bindControls() {
    bindMenus();
    resetStageViews();
    bindStageView('StageWorld', 'world', WORLD_VIEW);
    bindStageView('StageNormalized', 'normalized', NORMALIZED_VIEW);
    bindStageView('EtapaPaso', 'step', STEP_VIEW, showStep, () => state.step === DEVICE_STEP);
    $('PasoEtapa').addEventListener('input', stepChanged);
    $('Reproducir').addEventListener('click', playCommand);
    $('NumerosExactos').addEventListener('change', showStages);
    $('GuardarEtapa').addEventListener('click', () => askSave('stage'));
    $('GuardarTraza').addEventListener('click', () => askSave('trace'));
    // Alt with a control's underlined letter, while "Etapas" is open.
    $('Etapas').addEventListener('keydown', (e) => {
      if (!e.altKey || state.busy) return;
      const key = e.key.toLowerCase();
      if (key === 'p') $('PasoEtapa').focus();
      else if (key === 'x') $('NumerosExactos').click();
      else if (key === 'n') $('SinAnimacion').click();
      else if (key === 'e') $('GuardarEtapa').click();
      else if (key === 't') $('GuardarTraza').click();
      else if (key === 'r') $('Reproducir').click();
      else return;
      e.preventDefault();
      e.stopPropagation();
    });
    $('EtapasClose').addEventListener('click', () => $('Etapas').close());
    $('Etapas').addEventListener('close', () => {
      // The presentation is of "Etapas": it ends with it.
      presentationCommand(false);
      state.module.setStagesShown(false);
    });
    bindCopyMenu();
    // The step picture grows with the window: laid out again at its new side.
    window.addEventListener('resize', () => {
      measuredSide = 0;
      if ($('Etapas').open) placeStages();
      if ($('Etapas').open && state.stepPicture && !state.stepPicture.device && stepSide() !== state.stepPicture.width) showStep();
    });
    $('Button1').addEventListener('click', () => redrawCommand());
    // The Tab order goes round as in the viewer's panel: after Edit18 comes
    // "Redibujar" again, and Shift+Tab from it comes back to Edit18.
    state.fields[FIELD_COUNT - 1].addEventListener('keydown', (e) => {
      if (e.key === 'Tab' && !e.shiftKey) {
        e.preventDefault();
        $('Button1').focus();
      }
    });
    $('Button1').addEventListener('keydown', (e) => {
      if (e.key === 'Tab' && e.shiftKey) {
        e.preventDefault();
        state.fields[FIELD_COUNT - 1].focus();
      }
    });
    $('RadioGroup1Item0').addEventListener('change', projectionChanged);
    $('RadioGroup1Item1').addEventListener('change', projectionChanged);
    $('OpenCameraDialog1').addEventListener('change', () => {
      const file = $('OpenCameraDialog1').files[0];
      if (file) openCameraFile(file);
    });
    $('ProgressDialog1Cancel').addEventListener('click', cancelLoad);
    // Escape is "Cancelar", as in the desktop's progress dialog.
    $('ProgressDialog1').addEventListener('cancel', (e) => {
      e.preventDefault();
      cancelLoad();
    });
    $('OpenDialog1').addEventListener('change', () => {
      const file = $('OpenDialog1').files[0];
      if (file) openFile(file);
    });
    // A file dropped anywhere on the page is opened, as on either window of
    // the desktop.
    document.addEventListener('dragover', (e) => {
      if (e.dataTransfer && [...e.dataTransfer.types].includes('Files')) e.preventDefault();
    });
    document.addEventListener('drop', (e) => {
      const file = e.dataTransfer && e.dataTransfer.files[0];
      if (!file) return;
      e.preventDefault();
      // An exercise, with the scene file dropped beside it if any, is
      // opened as "Abrir ejercicio..." opens it.
      const files = [...e.dataTransfer.files];
      if (files.some((f) => /\.exercise$/i.test(f.name))) openExerciseFiles(files);
      else openDropped(file);
    });
  }

  // Once the module has started: its first drawing, then the rest of the
  // page.
  async function start() {
    const loadStart = performance.now();
    state.module = await miradorModule;
    const started = state.module.start(state.separator);
    showTexts(started.texts);
    // The first drawing, as the desktop's first repaint of the panel.
    apply(state.module.firstDrawing(joinedTexts()));
    timings.loadToFirstDrawing = performance.now();
    // Then, in the same task (no event comes between), what the first
    // drawing does not need: the fields' names, the focus on "Redibujar"
    // (which lays the page out), the controls' handlers, the classic
    // projections' entries, the scene's gestures, the texts of "Etapas".
    state.descriptions = state.module.fieldDescriptions();
    state.descriptions.forEach((d, i) => {
      state.fields[i].setAttribute('aria-label', d);
      state.fields[i].title = tooltip(i + 1, state.fields[i].value);
    });
    $('Button1').focus();
    bindControls();
    addPresetEntries();
    state.exerciseTexts = state.module.exerciseTexts();
    bindExercise();
    bindSceneGestures();
    // How the pictures are turned, in their tooltip, as in the viewer.
    state.stagesTexts = state.module.stagesTexts();
    for (const id of ['StageWorld', 'EtapaPaso', 'StageNormalized']) $(id).title = state.stagesTexts.usage;
    $('NumerosExactos').title = state.stagesTexts.exactHelp;
    $('EtapasHint').textContent = state.stagesTexts.usage;
    $('Reproducir').textContent = caption(state.stagesTexts.play);
    $('Reproducir').title = state.stagesTexts.playHelp;
    $('GuardarLadoTexto').textContent = state.stagesTexts.side;
    $('EtapasTablesTitle').textContent = state.stagesTexts.pane;
    bindStageExtras();
    // The legend of the stage pictures, in their own colours.
    $('Leyenda').replaceChildren(...state.module.legend().map((k) => {
      const entry = document.createElement('span');
      entry.style.color = k.colour;
      entry.textContent = '\u25ac ' + k.name;
      return entry;
    }));
    timings.moduleReady = performance.now() - loadStart;
  }

  // What the browser tests drive and read: the same commands the controls
  // run, and the figures the page measures.
  window.miradorPage = {
    ready: null,
    timings,
    separator: () => state.separator,
    redraw: redrawCommand,
    openFile,
    openCameraFile,
    // "Abrir ejercicio..." with these files chosen.
    openExercise: openExerciseFiles,
    // Whether a box is open or a file loads: the controls take no command.
    busy: () => state.busy,
    // Resolves when no scene file is loading.
    loaded: () => new Promise((resolve) => {
      const wait = () => (state.loading ? setTimeout(wait, 10) : resolve());
      wait();
    }),
    fit: fitCommand,
    pngBytes,
    stages: () => { stagesCommand(); },
    presentation: (on) => { presentationCommand(on); },
    // Resolves when the step view's move between two steps has ended.
    stepSettled: () => move.done,
    // "Etapas" brought up to date now if a drag's last redraw waits for
    // the next frame.
    flushStages: () => flushStages(),
    // The module's step picture as last painted, before its labels:
    // {rgba, width, height}.
    stepPicture: () => state.stepPicture,
  };
  // The PNG writer and its deflate (needed only to save a picture) load,
  // in this order, after the first drawing; the page is ready with them.
  const script = (src) => new Promise((resolve, reject) => {
    const element = document.createElement('script');
    element.src = src;
    element.async = false;
    element.addEventListener('load', () => resolve(), { once: true });
    element.addEventListener('error', () => reject(new Error(src + ' did not load')), { once: true });
    document.body.appendChild(element);
  });
  prepare();
  // The page's last element is this script: every control is there.
  window.miradorPage.ready = start().then(() => Promise.all([script('pako_deflate.min.js'), script('png.js')]));
})();
