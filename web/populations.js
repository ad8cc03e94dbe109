// COUNT populations as a tidy CSV, for tests and measurements: the sample's populations
// again and again under new names, their counts changed a little each time.
'use strict';
const fs = require('fs');
const path = require('path');

module.exports = function populations(count) {
  const lines = fs.readFileSync(path.join(__dirname, '..', 'data', 'regions.csv'), 'utf8').trimEnd().split('\n');
  const header = lines[0];
  const rows = lines.slice(1).map((line) => line.split(','));
  const names = [...new Set(rows.map((r) => r[0] + ',' + r[1]))];
  const out = [header];
  for (let p = 0; p < count; ++p) {
    const [region, sex] = names[p % names.length].split(',');
    const scale = 1 + ((p * 37) % 23) / 100;
    for (const r of rows) {
      if (r[0] !== region || r[1] !== sex) continue;
      const women = Math.round(Number(r[6]) * scale);
      const ceb = Math.round(Number(r[7]) * scale);
      const surviving = Math.min(ceb, Math.round(Number(r[8]) * (scale + ((p % 5) - 2) / 400)));
      out.push([`${region}${p}`, sex, r[2], r[3], r[4], r[5], women, ceb, surviving, ''].join(','));
    }
  }
  return out.join('\n') + '\n';
};
