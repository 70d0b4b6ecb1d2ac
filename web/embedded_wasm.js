// SPDX-License-Identifier: MIT
// The module's WebAssembly is embedded in its script as base64 (so that the
// page also opens from a folder). Emscripten's runtime would fetch() it as
// a data: URL, a round trip through the browser's network stack that costs
// the page's load about 20 ms; it is decoded here at once instead, with the
// browser's own base64 decoder where it has one, and compiled in the
// background as before. (A part of the module's runtime, run before it:
// wasmBinaryFile and the functions named here are the runtime's.)
if (!ENVIRONMENT_IS_NODE && !Module['instantiateWasm']) {
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    var bytes;
    if (typeof Uint8Array.fromBase64 === 'function' && isDataURI(wasmBinaryFile)) {
      bytes = Uint8Array.fromBase64(wasmBinaryFile.slice(wasmBinaryFile.indexOf(',') + 1));
    } else {
      bytes = getBinary(wasmBinaryFile);
    }
    WebAssembly.instantiate(bytes, imports).then(function (result) {
      receiveInstance(result['instance'], result['module']);
    }, function (reason) {
      err('failed to prepare the WebAssembly: ' + reason);
      readyPromiseReject(reason);
    });
    return {};
  };
}
