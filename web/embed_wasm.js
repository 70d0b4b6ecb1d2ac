// SPDX-License-Identifier: MIT
// Writes the module's WebAssembly as a script that holds it in base64, for
// the page opened from a folder, where it cannot read the .wasm beside it:
//   node embed_wasm.js MODULE.wasm OUTPUT.js
'use strict';
const fs = require('node:fs');
const [wasm, output] = process.argv.slice(2);
const base64 = fs.readFileSync(wasm).toString('base64');
fs.writeFileSync(output + '.part',
  '// The WebAssembly of mirador3d-module.js (mirador3d-module.wasm) in base64, for the page opened from a folder.\n' +
  'var miradorEmbeddedWasm = "' + base64 + '";\n');
fs.renameSync(output + '.part', output);
