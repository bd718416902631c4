// Prints what Node answers for the cases of ArraySortTest and
// ArrayAlgorithmsTest that the language shares with Node (default order,
// comparison functions, the generic algorithms); the tables there were
// checked against this output. Run: node tests/vm/builtins/node_array_algorithms.js
// Sort's option bits, sortOn and the exactly-true callback rule are this
// system's own and not printed. Node differs on purpose in four rows: concat
// on an object that is no array leaves the object out, splice takes its count
// through ToInt32 (4294967296 removes nothing), lastIndexOf(x, -10) still
// examines index 0, and a generic shift moves a hole in as undefined.

const show = (a) => Array.from({length: a.length}, (_, i) => (i in a ? String(a[i]) : '_')).join('|');

const sorts = [
    [[3, undefined, 1, , 2]], [[10, 9, 1]], [['b', 'C', 'a']], [[3, [1, 0], 2]],
    [['abcdefghZ', 'abcdefgh', 'abcdefghA']], [['€', 'z', 'é']], [[10, 9, 1], (a, b) => a - b],
[[3, 1, 2], (a, b) => (a - b) / 10],
];
for (const [values, order] of sorts)
    console.log('sort', show(values), '=>', show(values.slice().sort(order)));
const like = {length: 3, 0: 'c', 2: 'a'};
Array.prototype.sort.call(like);
console.log('sort array-like =>', show(like));

console.log('join', [1, , 3].join(), [1, undefined, null, 3].join(), [1, 2].join(null), [].join() === '');
console.log('concat', show([1, 2].concat(3, [4, 5], [[6]])), show([1, , 3].concat()),
    show(Array.prototype.concat.call({length: 2}, 1)));
for (const args of [[-2], [2, 1], [1.9], [NaN], [-10, 10], [0, 4294967296]])
    console.log('slice', args.join(','), '=>', show([1, 2, 3].slice(...args)));
for (const args of [[1], [0, 4294967296], [-1, 1, 'x', 'y'], [1, -1, 'x'], [1, 1], [9, 1, 'x']]) {
    const a = [1, 2, 3];
    const removed = a.splice(...args);
    console.log('splice', args.join(','), '=>', show(removed), show(a));
}
const values = [1, '1', 1];
console.log('indexOf', values.indexOf('1'), values.indexOf(1, 1), values.indexOf(1, -1), values.indexOf(1, 3),
    values.lastIndexOf(1), values.lastIndexOf(1, 1), values.lastIndexOf(1, -10), values.lastIndexOf('1', -10));
const pushed = {length: '2'};
Array.prototype.push.call(pushed, 'x');
console.log('push', show(pushed), pushed.length);
const unshifted = {length: 2, 0: 'a'};
Array.prototype.unshift.call(unshifted, 'x', 'y');
console.log('unshift', show(unshifted));
for (const f of ['pop', 'shift', 'reverse']) {
    const o = {length: 3, 0: 'a', 2: 'c'};
    const answer = Array.prototype[f].call(o);
    console.log(f, '=>', typeof answer === 'object' ? show(answer) : answer, show(o));
}
