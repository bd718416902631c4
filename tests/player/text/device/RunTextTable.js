// Writes the UTF-8 column of RunTextTest's table: Node's own conversion of
// each run of UTF-16 units. Run: node RunTextTable.js
const runs = [
  [0x41, 0x62, 0x20, 0x7a],
  [0xe9, 0x20ac, 0x3042],
  [0xd83d, 0xde00, 0x21],
  [0xd83d, 0x41],
  [0xde00, 0x41],
  [0x41, 0xd83d],
  [],
];
for (const run of runs) {
  const text = String.fromCharCode(...run);
  const units = run.map((u) => '0x' + u.toString(16)).join(', ');
  console.log(`{{${units}}, "${Buffer.from(text, 'utf8').toString('hex')}"},`);
}
