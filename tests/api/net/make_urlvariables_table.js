// Prints URLVariablesApiTest's tables judged by Node's querystring: the
// variables a text decodes to, and the text one variable encodes to. Only
// texts on which querystring and URLVariables agree: every piece holds an
// '=', and no value holds one of "-_.!~*'()", which querystring leaves
// unescaped where URLVariables escapes every character but letters and digits.
// Run: node tests/api/net/make_urlvariables_table.js
'use strict';

const querystring = require('querystring');

// A C++ literal of the UTF-8 bytes; each escaped byte ends its piece, so that
// no letter after it reads as one more hex digit.
const quote = (text) => {
  let out = '"';
  for (const byte of Buffer.from(text, 'utf8')) {
    if (byte < 0x80) out += byte === 0x22 || byte === 0x5c ? '\\' + String.fromCharCode(byte) : String.fromCharCode(byte);
    else out += `\\x${byte.toString(16)}" "`;
  }
  return out + '"';
};
const values = (value) => (Array.isArray(value) ? value : [value]);

const decoded = ['a=1&a=2&b=', 'a=b=c', 'first+name=J+Doe&x=%2B', '%C3%A9t%C3%A9=%E2%82%AC', 'k=1&k=2&k=3', '='];
console.log('// decode: text, then name and values in the order Node lists them');
for (const text of decoded) {
  const parsed = querystring.parse(text);
  const rows = Object.entries(parsed).map(([name, value]) => `{${quote(name)}, {${values(value).map(quote).join(', ')}}}`);
  console.log(`{${quote(text)}, {${rows.join(', ')}}},`);
}

const encoded = [['a', ['1']], ['a b', ['x y', 'z']], ['\u00e9', ['\u20ac']], ['q', ['a&b=c%']], ['empty', ['']]];
console.log('// toString: one name, its values, the text');
for (const [name, list] of encoded) {
  const text = querystring.stringify({ [name]: list.length === 1 ? list[0] : list });
  console.log(`{${quote(name)}, {${list.map(quote).join(', ')}}, ${quote(text)}},`);
}
