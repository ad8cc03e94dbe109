// nuvir.html from its parts: the page's HTML, its script, the worker's script with the
// engine's, which the page starts as a Web Worker from a blob (a page opened from file:// can
// load no other file), and the engine's WebAssembly, gzipped and in base64: a third of the
// text to parse, and the page unpacks and compiles it while the worker starts.
//
//   node assemble.js PAGE PAGE_SCRIPT WORKER ENGINE WASM VERSION OUT
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const [page, pageScript, worker, engine, wasm, version, out] = process.argv.slice(2);
const parts = {PAGE_SCRIPT: pageScript, WORKER: worker, ENGINE: engine};
for (const [name, file] of Object.entries(parts)) {
  parts[name] = fs.readFileSync(file, 'utf8');
  if (parts[name].includes('</script')) throw new Error(file + ' holds </script, which would end its element');
}
// Level 9 and no file name or time in the header, so that the page is the same on every build.
parts.WASM = zlib.gzipSync(fs.readFileSync(wasm), {level: 9}).toString('base64');
parts.VERSION = version;
const html = fs.readFileSync(page, 'utf8').replace(/@(PAGE_SCRIPT|WORKER|ENGINE|WASM|VERSION)@/g, (_, name) => parts[name]);
fs.writeFileSync(out, html);
