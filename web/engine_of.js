// The engine of nuvir.html, started in Node: the script of its element "engine", which the
// page hands to its worker, on the WebAssembly of its element "wasm" (gzipped, in base64).
'use strict';
const zlib = require('zlib');

function element(html, id) {
  const found = new RegExp('<script type="text/plain" id="' + id + '">([\\s\\S]*?)</script>').exec(html);
  if (!found) throw new Error('nuvir.html holds no ' + id);
  return found[1];
}

module.exports = function engineOf(html, settings = {}) {
  const wasmBinary = zlib.gunzipSync(Buffer.from(element(html, 'wasm'), 'base64'));
  const make = new Function('require', '__dirname', 'module', 'exports', 'process',
                            element(html, 'engine') + '\nreturn NuvirEngine;');
  return make(require, __dirname, undefined, undefined, process)(Object.assign({wasmBinary}, settings));
};
