// Node's Array.prototype.sort on the values bench_array_sort sorts (the same
// generator), in the same orders: its times to set beside the VM's.
// Run by ./bench.sh after the benchmark programs; node bench/array_sort.js.

const kCount = 1000000;
let state = 12345;
const next = () => (state = (Math.imul(state, 1664525) + 1013904223) >>> 0);

const ints = Array.from({length: kCount}, () => (next() | 0) >> 4);
const doubles = Array.from({length: kCount}, () => next() / 4096);
const strings = Array.from({length: kCount}, () => {
    let s = '';
    for (let k = 0; k < 8; ++k)
        s += String.fromCharCode(97 + (next() % 26));
    return s;
});

const numeric = (a, b) => a - b;
const cases = [
    ['ints_default', ints, undefined],
    ['ints_numeric', ints, numeric],
    ['doubles_numeric', doubles, numeric],
    ['strings_default', strings, undefined],
];
console.log('Node Array.prototype.sort, median of 3 runs:');
for (const [name, values, order] of cases) {
    const times = [];
    for (let run = 0; run < 3; ++run) {
        const copy = values.slice();
        const start = process.hrtime.bigint();
        copy.sort(order);
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    times.sort((a, b) => a - b);
    console.log(`  node/${name.padEnd(20)} ${times[1].toFixed(1)} ms`);
}
