// The page: files in, zelk's commands run by the worker, results shown and offered as
// downloads. Nothing leaves the page.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const kPageSize = 50;
  const kMostFailed = 500;
  // Above this many populations the JSON and the report page, many times the CSV's size,
  // are made when asked for.
  const kMadeAtOnce = 1000;
  const kFamilies = ['NORTH', 'SOUTH', 'EAST', 'WEST', 'LATIN_AM', 'CHILEAN', 'SO_ASIAN', 'FAR_EAST', 'GENERAL'];
  const kShown = ['sex', 'family', 'age_group', 'q', 'q_lower', 'q_upper', 'reference_date', 'q1', 'q4_1', 'q5', 'status', 'message'];
  const links = {};
  let names = [];
  let job = 0;
  let populations = 0;
  let firstRow = 0;
  let totalRows = 0;

  const worker = nuvirWorker;  // started at the top of the page

  // The engine's WebAssembly, gzipped in base64, unpacked and compiled as it streams while
  // the worker starts; a compiled module passes to a worker as it is.
  const packed = Uint8Array.fromBase64 ? Uint8Array.fromBase64($('wasm').textContent)
                                       : Uint8Array.from(atob($('wasm').textContent), (c) => c.charCodeAt(0));
  const wasm = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  WebAssembly.compileStreaming(new Response(wasm, {headers: {'Content-Type': 'application/wasm'}}))
      .then((module) => worker.postMessage({type: 'engine', module}),
            (e) => state('The engine did not start: ' + e.message, false));

  for (const family of kFamilies) $('family').add(new Option(family, family));

  function options() {
    return {tables: $('tables').value, deft: $('deft').value || '1', confidence: $('confidence').value || '0.95',
            conversion: $('conversion').value, standardE0: $('standard-e0').value || '60', srb: $('srb').value,
            family: $('family').value, measure: $('measure').value, scale: $('scale').value,
            intervals: $('intervals').checked};
  }

  function state(text, busy) {
    $('state').textContent = text;
    $('progress').hidden = !busy;
  }

  function run(files, make) {
    if (!names.length) return;
    state('Estimating…', true);
    document.body.dataset.state = 'busy';
    worker.postMessage({type: 'run', job: ++job, files, names, make, options: options(), pageSize: kPageSize,
                        mostFailed: kMostFailed});
  }

  function runAll(files) {
    for (const name of Object.keys(links)) dropLink(name);
    $('messages').textContent = '';
    run(files, ['estimates.csv', 'summary.csv', 'chart.svg']);
  }

  // A gzipped file (known by its magic bytes, as zelk knows it) unpacked by the browser: the
  // engine here is built without zlib.
  async function fileBytes(file) {
    const bytes = new Uint8Array(await file.slice(0, 2).arrayBuffer());
    if (bytes.length < 2 || bytes[0] !== 0x1f || bytes[1] !== 0x8b) return file.arrayBuffer();
    const unpacked = file.stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(unpacked).arrayBuffer();
  }

  async function readFiles(list) {
    const files = [];
    for (const file of list) files.push({name: file.name, bytes: await fileBytes(file)});
    if (!files.length) return;
    names = files.map((f) => f.name);
    runAll(files);
  }

  // ---- Results ----

  function dropLink(name) {
    if (!links[name]) return;
    URL.revokeObjectURL(links[name].href);
    links[name].remove();
    delete links[name];
  }

  function offer(name, bytes, type) {
    dropLink(name);
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], {type}));
    a.download = name;
    a.textContent = name;
    links[name] = a;
    const order = ['estimates.csv', 'estimates.json', 'summary.csv', 'chart.svg', 'report.html'];
    const after = order.slice(order.indexOf(name) + 1).map((n) => links[n]).find((l) => l && l.isConnected);
    $('downloads').insertBefore(a, after || null);
  }

  function offerOnRequest(name) {
    dropLink(name);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Make ' + name;
    button.onclick = () => { button.remove(); run([], [name]); };
    links[name] = button;
    $('downloads').append(button);
  }

  // The fields of one CSV line, quotes taken off.
  function fields(line) {
    const out = [];
    let field = '', quoted = false;
    for (let i = 0; i < line.length; ++i) {
      const c = line[i];
      if (quoted && c === '"' && line[i + 1] === '"') { field += '"'; ++i; }
      else if (c === '"') quoted = !quoted;
      else if (c === ',' && !quoted) { out.push(field); field = ''; }
      else field += c;
    }
    out.push(field);
    return out;
  }

  function csvLines(text) {
    const lines = [];
    let start = 0, quoted = false;
    for (let i = 0; i < text.length; ++i) {
      if (text[i] === '"') quoted = !quoted;
      else if (text[i] === '\n' && !quoted) { lines.push(text.slice(start, i)); start = i + 1; }
    }
    if (start < text.length) lines.push(text.slice(start));
    return lines;
  }

  function fillTable(table, heads, rows, textColumns) {
    table.replaceChildren();
    const head = table.createTHead().insertRow();
    for (const h of heads) {
      // A long name may wrap after an underscore, where a narrow page or paper needs it.
      const th = document.createElement('th');
      h.split(/(?<=_)/).forEach((part, i) => {
        if (i) th.append(document.createElement('wbr'));
        th.append(part);
      });
      head.append(th);
    }
    const body = table.createTBody();
    for (const row of rows) {
      const tr = body.insertRow();
      if (row.failed) tr.className = 'failed';
      row.cells.forEach((cell, i) => {
        const td = tr.insertCell();
        td.textContent = cell;
        if (textColumns.has(heads[i])) td.className = heads[i] === 'message' ? 'message' : 'text';
      });
    }
  }

  let estimatesHeader = [];

  // The estimates' rows as the tables show them: the identifiers and the main columns.
  function fillEstimates(table, text, columns = kShown) {
    const header = estimatesHeader;
    const ids = header.slice(0, header.indexOf('title'));
    const shown = ids.concat(columns).map((h) => header.indexOf(h));
    const heads = shown.map((i) => header[i]);
    const rows = csvLines(text).map((line) => {
      const all = fields(line);
      return {cells: shown.map((i) => all[i] || ''), failed: all[header.indexOf('status')] === 'error'};
    });
    fillTable(table, heads, rows, new Set(['message', 'status', 'sex', 'family', 'age_group'].concat(ids)));
    return rows.length;
  }

  function showFailed(text) {
    const count = fillEstimates($('failed'), text, ['sex', 'message']);
    $('failed-section').hidden = count === 0;
    $('failed-note').textContent = count >= kMostFailed ? `The first ${kMostFailed}; estimates.csv has them all.` : '';
  }

  function showRows(message) {
    estimatesHeader = fields(message.header.replace(/\r?\n$/, ''));
    fillEstimates($('table'), message.text);
    firstRow = message.first;
    totalRows = message.total;
    const last = Math.min(firstRow + kPageSize, totalRows);
    $('page').textContent = totalRows ? `rows ${firstRow + 1}–${last} of ${totalRows}` : 'no rows';
    $('previous').disabled = firstRow === 0;
    $('next').disabled = last >= totalRows;
    $('estimates').hidden = false;
  }

  function showSummary(bytes) {
    const lines = csvLines(new TextDecoder().decode(bytes));
    if (!lines.length) return;
    const heads = fields(lines[0]);
    const rows = lines.slice(1).map((l) => {
      const cells = fields(l);
      return {cells, failed: cells[heads.indexOf('status')] === 'error'};
    });
    fillTable($('summary'), heads, rows, new Set(['region', 'title', 'sex', 'family', 'equations', 'groups', 'status', 'message']));
    $('summary-section').hidden = false;
  }

  function showChart(bytes, status) {
    const svg = new TextDecoder().decode(bytes);
    $('chart').innerHTML = status === 2 ? '' : svg;
    $('chart-section').hidden = status === 2;
  }

  const types = {'estimates.csv': 'text/csv', 'summary.csv': 'text/csv', 'estimates.json': 'application/json',
                 'chart.svg': 'image/svg+xml', 'report.html': 'text/html'};

  function result(message) {
    if (message.messages) $('messages').textContent += message.messages;
    if (message.status === 2) {
      dropLink(message.name);
      if (message.name === 'chart.svg') showChart(new Uint8Array(0), 2);
      return;
    }
    offer(message.name, message.bytes, types[message.name]);
    if (message.name === 'summary.csv') showSummary(message.bytes);
    if (message.name === 'chart.svg') showChart(message.bytes, message.status);
  }

  worker.onmessage = (event) => {
    const m = event.data;
    if (m.type === 'ready') {
      window.nuvirReadyAt = performance.now();
      document.body.dataset.state = 'ready';
      state('Ready: choose, drop or paste a file.', false);
    } else if (m.type === 'not-started') {
      state('The engine did not start: ' + m.text, false);
    } else if (m.type === 'making') {
      state('Making ' + m.name + '…', true);
    } else if (m.type === 'progress') {
      state(m.text.replace(/^zelk: /, ''), true);
    } else if (m.type === 'populations') {
      populations = m.count;
    } else if (m.type === 'failed') {
      showFailed(m.text);
    } else if (m.type === 'rows') {
      showRows(m);
    } else if (m.type === 'result') {
      result(m);
    } else if (m.type === 'done' && m.job === job) {
      const later = ['estimates.json', 'report.html'].filter((n) => !links[n]);
      if (later.length && populations <= kMadeAtOnce) {
        run([], later);
        return;
      }
      if (populations > kMadeAtOnce) later.forEach(offerOnRequest);
      state(`Done: ${populations} population${populations === 1 ? '' : 's'}.`, false);
      document.body.dataset.state = 'done';
    }
  };

  // ---- Controls ----

  $('files').addEventListener('change', (e) => readFiles(e.target.files));
  $('estimate-paste').addEventListener('click', () => {
    const text = $('paste').value;
    if (!text.trim()) return;
    names = ['pasted.csv'];
    runAll([{name: 'pasted.csv', bytes: new TextEncoder().encode(text).buffer}]);
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    readFiles(e.dataTransfer.files);
  });
  for (const id of ['tables', 'deft', 'confidence', 'conversion', 'standard-e0', 'srb'])
    $(id).addEventListener('change', () => runAll([]));
  for (const id of ['family', 'measure', 'scale', 'intervals']) {
    $(id).addEventListener('change', () => {
      dropLink('chart.svg');
      dropLink('report.html');
      run([], ['chart.svg'].concat(populations <= kMadeAtOnce ? ['report.html'] : []));
    });
  }
  $('previous').addEventListener('click', () => worker.postMessage({type: 'rows', first: Math.max(0, firstRow - kPageSize), count: kPageSize}));
  $('next').addEventListener('click', () => worker.postMessage({type: 'rows', first: firstRow + kPageSize, count: kPageSize}));
})();
