// Node's side of bench_json: parses each JSON file named on the command line
// several times and prints "<file> <MB/s>" per file, the best of the runs.
'use strict';
const fs = require('fs');

for (const file of process.argv.slice(2)) {
  const text = fs.readFileSync(file, 'utf8');
  let best = Infinity;
  for (let run = 0; run < 5; ++run) {
    const start = process.hrtime.bigint();
    JSON.parse(text);
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    best = Math.min(best, seconds);
  }
  console.log(file + ' ' + (Buffer.byteLength(text) / 1e6 / best).toFixed(1));
}
