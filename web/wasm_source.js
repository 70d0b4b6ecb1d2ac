// SPDX-License-Identifier: MIT
// Where the module's WebAssembly comes from (a part of the module's runtime,
// run before it: readyPromiseReject, err and wasmBinaryFile are the
// runtime's). The page starts it in its head (index.html): served, it is
// mirador3d-module.wasm, compiled while it downloads; opened from a folder,
// the same bytes in base64 in mirador3d-module-embedded.js, a script loaded
// only then. A worker of the page is given the module the page compiled;
// under Node.js the file beside the script is read.
if (!Module['instantiateWasm']) {
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    var compiled;
    if (Module['wasmModule']) {
      compiled = Promise.resolve(Module['wasmModule']);
    } else if (typeof miradorWasm !== 'undefined') {
      compiled = miradorWasm;
    } else if (ENVIRONMENT_IS_NODE) {
      compiled = WebAssembly.compile(require('fs').readFileSync(wasmBinaryFile));
    } else {
      compiled = fetch(wasmBinaryFile).then(function (response) {
        if (!response.ok) throw new Error(wasmBinaryFile + ': ' + response.status);
        return response.arrayBuffer();
      }).then(function (bytes) { return WebAssembly.compile(bytes); });
    }
    compiled.then(function (module) {
      Module['wasmModule'] = module;
      return WebAssembly.instantiate(module, imports);
    }).then(function (instance) {
      receiveInstance(instance, Module['wasmModule']);
    }, function (reason) {
      err('failed to prepare the WebAssembly: ' + reason);
      readyPromiseReject(reason);
    });
    return {};
  };
}
