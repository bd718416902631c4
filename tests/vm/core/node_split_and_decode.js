// Prints what Node answers for the regular-expression split and URI decoding
// cases of RegExpPatternTest.SplitByPattern and UriCodecTest; the tables
// there were checked against this output. Run: node tests/vm/core/node_split_and_decode.js
// (splits by a non-empty pattern that matches the empty string differ on
// purpose: this system stops at such a match, and those cases are not listed).

const splits = [
    ['', 'aüc'], [',', 'a,b,c'], [',', 'a,b,c', 2], [',', 'a,b', 0], ['(,)|(;)', 'a,b;c'], ['(,)', 'a,b', 2],
    ['é', 'aébéc'], ['a', 'banana'], [',', 'a,'], [',', ','], [',|$', 'a,'], ['(,)', 'a,b,'],
    [',', 'a,b,', 3], [',', 'a,b,', 2], ['a', ''], ['', ''], ['', 'abc'], ['(?:)', ''], ['x*', ''],
    ['(x)?', ''],
];
for (const [source, subject, limit] of splits)
    console.log(`split /${source}/ "${subject}" ${limit ?? ''} =>`, JSON.stringify(subject.split(new RegExp(source), limit)));

const escape = (s) => [...s].map((c) => c.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')).join(' ');
for (const text of ['%ED%9F%BF%EE%80%80', '%ED%A0%80', '%ED%AF%BF', '%ED%B0%80', '%ED%BF%BF']) {
    for (const decode of [decodeURI, decodeURIComponent]) {
        let result;
        try {
            result = escape(decode(text));
        } catch (e) {
            result = e.name;
        }
        console.log(`${decode.name} ${text} =>`, result);
    }
}
