// The page's worker: runs zelk's commands in the engine (the script before this one, on the
// WebAssembly the page compiles) on the files the page sends, so that the page never waits
// on them. Each result goes back as bytes with zelk's messages and exit status; the table's
// rows are cut from estimates.csv here.
'use strict';
let engine = null;
let estimates = null;  // estimates.csv's bytes and where each of its lines starts
const decoder = new TextDecoder();

function command(args, name) {
  const status = engine.ccall('nuvir_command', 'number', ['string', 'string', 'string'],
                              [args.join('\n'), '/dev/output', '/out/messages']);
  const bytes = engine.takeOutput();
  const messages = engine.FS.readFile('/out/messages', {encoding: 'utf8'});
  return {status, bytes, messages};
}

// Where each line starts, the header's included, and the populations (the first field of
// the last line).
function indexLines(bytes) {
  const starts = [0];
  for (let i = bytes.indexOf(10); i !== -1 && i + 1 < bytes.length; i = bytes.indexOf(10, i + 1)) starts.push(i + 1);
  starts.push(bytes.length);
  const last = decoder.decode(bytes.subarray(starts[starts.length - 2], starts[starts.length - 1]));
  return {bytes, starts, populations: parseInt(last, 10) || 0};
}

// The lines of the populations that failed, whose status field is "error" (at most `most`).
const kError = new TextEncoder().encode(',error,');
function failedLines(most) {
  const {bytes, starts} = estimates;
  const lines = [];
  for (let i = bytes.indexOf(101); i !== -1 && lines.length < most; i = bytes.indexOf(101, i + 1)) {
    if (bytes[i - 1] !== 44 || kError.some((b, k) => bytes[i - 1 + k] !== b)) continue;
    let low = 0, high = starts.length - 1;  // the line holding byte i
    while (high - low > 1) {
      const middle = (low + high) >> 1;
      if (starts[middle] <= i) low = middle;
      else high = middle;
    }
    if (lines[lines.length - 1] !== low) lines.push(low);
    i = starts[low + 1] - 1;
  }
  return lines.map((l) => decoder.decode(bytes.subarray(starts[l], starts[l + 1]))).join('');
}

function rows(first, count) {
  const {bytes, starts} = estimates;
  const total = starts.length - 2;
  const from = Math.min(first, total), to = Math.min(first + count, total);
  const text = decoder.decode(bytes.subarray(starts[from + 1], starts[to + 1]));
  return {type: 'rows', first: from, total, header: decoder.decode(bytes.subarray(0, starts[1])), text};
}

function putFiles(files) {
  for (const name of engine.FS.readdir('/input')) if (name !== '.' && name !== '..') engine.FS.unlink('/input/' + name);
  for (const file of files) engine.FS.writeFile('/input/' + file.name, new Uint8Array(file.bytes));
}

function send(name, result) {
  postMessage({type: 'result', name, status: result.status, messages: result.messages, bytes: result.bytes.buffer},
              [result.bytes.buffer]);
}

// The commands of one result, with the options of every command that reads populations.
function argsOf(name, o, names) {
  const common = ['--life-tables', o.tables, '--deft', o.deft, '--confidence', o.confidence,
                  '--conversion', o.conversion]
                     .concat(o.conversion === 'logit' ? ['--standard-e0', o.standardE0] : [])
                     .concat(o.srb ? ['--srb', o.srb] : []);
  const families = o.family ? ['--family', o.family] : [];
  const chart = ['-m', o.measure, '--scale', o.scale].concat(o.intervals ? ['--intervals'] : []);
  const own = {
    'estimates.csv': ['estimate', '-j', '1'],
    'estimates.json': ['estimate', '-j', '1', '-f', 'json'],
    'summary.csv': ['estimate', '-j', '1', '--summary'],
    'chart.svg': ['chart'].concat(families, chart),
    'report.html': ['report', '--html'].concat(families),
  }[name];
  return own.concat(common, ['--'], names);
}

function run(message) {
  const names = message.files.map((f) => f.name);
  if (message.files.length) putFiles(message.files);
  for (const name of message.make) {
    postMessage({type: 'making', name});
    const result = command(argsOf(name, message.options, message.names || names), name);
    if (name === 'estimates.csv') {
      estimates = indexLines(result.bytes.slice());
      postMessage({type: 'populations', count: estimates.populations});
      postMessage(rows(0, message.pageSize));
      postMessage({type: 'failed', text: failedLines(message.mostFailed)});
    }
    send(name, result);
  }
  postMessage({type: 'done', job: message.job});
}

// The engine's script runs while the page compiles its WebAssembly.
let wasmArrived;
const compiledWasm = new Promise((resolve) => { wasmArrived = resolve; });
function instantiateWasm(imports, receive) {
  compiledWasm.then((module) => WebAssembly.instantiate(module, imports))
      .then((instance) => receive(instance), (e) => postMessage({type: 'not-started', text: String(e)}));
  return {};
}
NuvirEngine({onProgress: (text) => postMessage({type: 'progress', text}), instantiateWasm}).then((started) => {
  engine = started;
  engine.FS.mkdir('/input');
  engine.FS.mkdir('/out');
  engine.FS.chdir('/input');
  postMessage({type: 'ready'});
});

onmessage = (event) => {
  const message = event.data;
  if (message.type === 'engine') wasmArrived(message.module);
  else if (message.type === 'run') run(message);
  else if (message.type === 'rows') postMessage(rows(message.first, message.count));
};
