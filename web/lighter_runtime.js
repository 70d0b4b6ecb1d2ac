// SPDX-License-Identifier: MIT
// Lightens the start of the module's runtime (mirador3d-module.js, as
// Emscripten writes it), in place:
//   node lighter_runtime.js MODULE.js
// The file system's errors are made from a prototype that was an Error
// made as the module starts, and in a page with its developer tools (a
// browser test, a benchmark) that one Error took some 3 ms, its stack
// traced through the whole runtime. The prototype is now an object of
// Error's own prototype: the errors are still Errors, and none of them had
// a stack of its own. The build fails if the runtime no longer reads so.
'use strict';
const fs = require('node:fs');
const [file] = process.argv.slice(2);
const text = fs.readFileSync(file, 'utf8');
const prototype = /FS\.ErrnoError\.prototype\s*=\s*new Error(?:\(\))?\s*;/g;
const found = text.match(prototype) || [];
if (found.length !== 1) {
  console.error(`${file}: the file system's errors are made otherwise (${found.length} prototypes found)`);
  process.exit(1);
}
fs.writeFileSync(file + '.part', text.replace(prototype, 'FS.ErrnoError.prototype=Object.create(Error.prototype);'));
fs.renameSync(file + '.part', file);
