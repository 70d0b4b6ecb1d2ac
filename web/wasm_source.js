// SPDX-License-Identifier: MIT
// Where the module's WebAssembly comes from (a part of the module's runtime,
// run before it: readyPromiseReject, err and wasmBinaryFile are the
// runtime's). The page asks for it and compiles it in its head
// (index.html), before the runtime has its imports: served, the answer for
// mirador3d-module.wasm, compiled while it downloads; opened from a folder,
// the bytes of its base64 copy in mirador3d-module-embedded.js, a script
// loaded only then. Here it is instantiated with them (in the page's redraw
// benchmark it redraws as fast as one compiled and instantiated in one
// step). A worker of the page is given the module the page compiled; under
// Node.js the file beside the script is read.
if (!Module['instantiateWasm']) {
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    var started;
    if (Module['wasmModule']) {
      started = WebAssembly.instantiate(Module['wasmModule'], imports).then(function (instance) {
        return { instance: instance, module: Module['wasmModule'] };
      });
    } else {
      var source;
      if (typeof miradorWasm !== 'undefined') {
        source = miradorWasm;
      } else if (ENVIRONMENT_IS_NODE) {
        source = Promise.resolve(require('fs').readFileSync(wasmBinaryFile));
      } else {
        source = fetch(wasmBinaryFile).then(function (response) {
          if (!response.ok) throw new Error(wasmBinaryFile + ': ' + response.status);
          return response.arrayBuffer();
        });
      }
      started = source.then(function (wasm) {
        if (wasm instanceof WebAssembly.Module) {
          return WebAssembly.instantiate(wasm, imports).then(function (instance) {
            return { instance: instance, module: wasm };
          });
        }
        return typeof Response !== 'undefined' && wasm instanceof Response
          ? WebAssembly.instantiateStreaming(wasm, imports) : WebAssembly.instantiate(wasm, imports);
      });
    }
    started.then(function (result) {
      Module['wasmModule'] = result['module'];
      receiveInstance(result['instance'], result['module']);
    }, function (reason) {
      err('failed to prepare the WebAssembly: ' + reason);
      readyPromiseReject(reason);
    });
    return {};
  };
}
