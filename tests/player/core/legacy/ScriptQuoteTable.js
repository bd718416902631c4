// Judges the script-quoting rows of ExternalInterfaceNativesTest: Node's
// own parser must read each quoted body, put between double quotes, back to
// the row's input. Run: node ScriptQuoteTable.js (prints one line per row).
const rows = [
  ['a\\b\n\r"c', 'a\\\\b\\n\\r\\"c'],
  ['\\\\"', '\\\\\\\\\\"'],
  ['x\u2028y\u2029z', 'x\\u2028y\\u2029z'],
  ['\\u2028', '\\\\u2028'],
  ["it's <b>", "it's <b>"],
];
let failed = 0;
for (const [input, body] of rows) {
  let parsed;
  try {
    parsed = eval('"' + body + '"');
  } catch (e) {
    parsed = e;
  }
  const ok = parsed === input;
  failed += ok ? 0 : 1;
  console.log((ok ? 'ok   ' : 'FAIL ') + JSON.stringify(body));
}
process.exit(failed ? 1 : 0);
