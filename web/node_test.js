// Every command of the page's engine, taken from nuvir.html and run in WebAssembly, against
// the native zelk on the same files: the same output bytes, messages and exit status.
//
//   node node_test.js NUVIR_HTML ZELK DATA_FOLDER
//
// Native zelk runs with glibc's FMA versions of exp, log and pow turned off: with them the
// last digit of an interval's end may differ from WebAssembly's, which has no FMA.
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const engineOf = require('./engine_of.js');
const populations = require('./populations.js');

const [page, zelk, data] = process.argv.slice(2).map((p) => path.resolve(p));
// Skipped (status 77) where the page was not built, unless the run requires it.
if (!fs.existsSync(page)) {
  console.error(page + ' is not built (scripts/web builds it)');
  process.exit(process.env.NUVIR_WEB_REQUIRED ? 1 : 77);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'nuvir-web-'));
fs.copyFileSync(path.join(data, 'regions.csv'), path.join(work, 'regions.csv'));
for (let i = 1; i <= 6; ++i) fs.copyFileSync(path.join(data, `CHILD${i}.DAT`), path.join(work, `CHILD${i}.DAT`));
fs.writeFileSync(path.join(work, 'many.csv'), populations(1000));
// One population whose checks fail, beside the sample's.
const regions = fs.readFileSync(path.join(work, 'regions.csv'), 'utf8').split('\n');
fs.writeFileSync(path.join(work, 'failing.csv'),
                 regions.slice(0, 8).join('\n') + '\n' + regions[8].replace(/,\d+,(\d+),/, ',0,$1,') + '\n');

const runs = [
  ['--help'], ['--version'], ['estimate', '--help'], ['chart', '--help'], ['report', '--help'],
  ['estimate', 'regions.csv'], ['estimate', '-f', 'json', 'regions.csv'],
  ['estimate', '-f', 'report', 'regions.csv'], ['estimate', '--summary', 'regions.csv'],
  ['estimate', '--summary', '--groups', '25-29..40-44', 'regions.csv'],
  ['estimate', '--life-tables', 'extended', '--deft', '1.5', '--confidence', '0.9', 'regions.csv'],
  ['estimate', '--conversion', 'logit', '--standard-e0', '62.5', '--srb', '1.1', 'regions.csv'],
  ['estimate', '--summary', '--conversion', 'logit', 'regions.csv'],
  ['estimate', 'CHILD1.DAT', 'CHILD2.DAT', 'CHILD3.DAT', 'CHILD4.DAT', 'CHILD5.DAT', 'CHILD6.DAT'],
  ['estimate', 'failing.csv'], ['estimate', '-f', 'json', 'failing.csv'],
  ['estimate', 'many.csv'], ['estimate', '-f', 'json', 'many.csv'], ['estimate', '--summary', 'many.csv'],
  ['chart', 'regions.csv'], ['chart', '--intervals', '--scale', 'log', '-m', 'q1', '--family', 'WEST', 'regions.csv'],
  ['chart', '--life-tables', 'extended', '-m', 'q', '--scales', 'free', 'regions.csv'],
  ['report', 'regions.csv'], ['report', '--html', 'regions.csv'], ['report', '--html', '--family', 'SOUTH', 'failing.csv'],
  ['estimate', 'missing.csv'], ['estimate', '--deft', '0', 'regions.csv'], ['estimate', '--frobnicate'],
  ['chart', '-m', 'q7', 'regions.csv'], ['nonsense'],
];

function native(args) {
  const env = Object.assign({}, process.env, {GLIBC_TUNABLES: 'glibc.cpu.hwcaps=-AVX2,-FMA'});
  const r = childProcess.spawnSync(zelk, args, {cwd: work, env, maxBuffer: 1 << 30});
  return {status: r.status, out: r.stdout, err: r.stderr.toString()};
}

engineOf(fs.readFileSync(page, 'utf8')).then((engine) => {
  engine.FS.mkdir('/work');
  for (const name of fs.readdirSync(work)) engine.FS.writeFile('/work/' + name, fs.readFileSync(path.join(work, name)));
  engine.FS.chdir('/work');
  let compared = 0;
  for (const args of runs) {
    const status = engine.ccall('nuvir_command', 'number', ['string', 'string', 'string'],
                                [args.join('\n'), '/dev/output', '/err']);
    const web = {status, out: Buffer.from(engine.takeOutput()), err: engine.FS.readFile('/err', {encoding: 'utf8'})};
    const expected = native(args);
    const what = 'zelk ' + args.join(' ');
    assert.strictEqual(web.err, expected.err, what + ': messages');
    assert.strictEqual(web.status, expected.status, what + ': exit status');
    assert.ok(web.out.equals(expected.out), what + ': output differs');
    ++compared;
  }
  // A PNG needs the PNG program, which a browser cannot start.
  const png = engine.ccall('nuvir_command', 'number', ['string', 'string', 'string'],
                           [['chart', '-o', 'chart.png', 'regions.csv'].join('\n'), '/dev/output', '/err']);
  assert.strictEqual(png, 2);
  assert.strictEqual(engine.FS.readFile('/err', {encoding: 'utf8'}), 'zelk: cannot draw the PNG: not drawn here; write SVG\n');
  fs.rmSync(work, {recursive: true});
  console.log(`${compared} commands equal native zelk's; PNG refused`);
}).catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});
