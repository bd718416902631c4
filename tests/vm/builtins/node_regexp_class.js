// Prints what Node answers for the cases of RegExpClassTest; the tables
// there were checked against this output. Run: node tests/vm/builtins/node_regexp_class.js
// (the rows marked "Node differs" in the test differ on purpose; Node knows
// no x flag and refuses unknown letters).

const show = (v) => (Array.isArray(v)
    ? `[${v.join(',')}]` + ('index' in v ? `@${v.index} in ${v.input}` : '')
    : String(v));

for (const [source, flags] of [['ab', 'smgi'], ['ab', '']])
    console.log(`/${source}/${flags} =>`, String(new RegExp(source, flags)));
console.log('prototype source =>', RegExp.prototype.source);
console.log('exec date =>', show(/(?<year>\d{4})-(\d\d)/.exec('on 2026-12')));
console.log('exec null =>', show(/^nu/.exec(null)), show(/^nu/.exec('')), show(/^$/.exec('')));

const g = /o/g;
console.log('exec, test, exec, test =>', show(g.exec('foo')), g.lastIndex, g.test('foo'), g.lastIndex,
    show(g.exec('foo')), g.lastIndex, g.test('foo'), g.lastIndex);

const cases = [
    ['match', 'a1b22', [/\d+/g]], ['match', 'a1b22', [/(\d)(\d)/]], ['match', 'a1b22', ['\\d']],
    ['search', 'éa.b', [/\./]], ['search', 'a.b', ['.']],
    ['replace', 'abcb', [/(b)/, '[$1$&$`$\'$$$2]']], ['replace', 'abcb', [/b/g, '-']],
    ['split', 'a1b2c', [/(\d)/]], ['split', 'a1b2c', [/\d/, 2]], ['split', 'a1b2c', [/(\d)/, 2]],
    ['split', 'abc', [new RegExp('')]], ['split', 'a.b', ['.']],
];
for (const [method, subject, args] of cases)
    console.log(`${method} ${subject} =>`, show(subject[method](...args)));
