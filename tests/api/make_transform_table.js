// Prints the expected texts of TransformValueApiTest's table: Matrix and
// ColorTransform's formulas in Node's arithmetic, in the same order of
// operations, with Node's Number-to-String.
// Run: node tests/api/make_transform_table.js
'use strict';

const text = (m) => `(a=${m.a}, b=${m.b}, c=${m.c}, d=${m.d}, tx=${m.tx}, ty=${m.ty})`;
const matrix = (a, b, c, d, tx, ty) => ({ a, b, c, d, tx, ty });
const concat = (m, n) => {
  if (m.b === 0 && m.c === 0 && n.b === 0 && n.c === 0)
    return matrix(m.a * n.a, 0, 0, m.d * n.d, m.tx * n.a + n.tx, m.ty * n.d + n.ty);
  return matrix(m.a * n.a + m.b * n.c, (m.a * n.b + m.b * n.d) + 0, (m.c * n.a + m.d * n.c) + 0,
    m.d * n.d + m.c * n.b, (m.tx * n.a + n.tx) + m.ty * n.c, (m.ty * n.d + n.ty) + m.tx * n.b);
};
const invert = (m) => {
  const n = 1 / (m.a * m.d - m.b * m.c);
  const a = m.d * n, c = -(m.c * n), d = m.a * n;
  return matrix(a, -(m.b * n), c, d, -(a * m.tx + c * m.ty), -(d * m.ty - (m.b * n) * m.tx));
};
const rotate = (m, q) => {
  const cs = Math.cos(q), sn = Math.sin(q);
  return matrix(cs * m.a - sn * m.b, sn * m.a + cs * m.b, cs * m.c - sn * m.d, sn * m.c + cs * m.d,
    cs * m.tx - sn * m.ty, sn * m.tx + cs * m.ty);
};
const createBox = (sx, sy, r, tx, ty) =>
  matrix(Math.cos(r) * sx, Math.sin(r) * sy, -(Math.sin(r) * sx), Math.cos(r) * sy, tx, ty);
const gradientBox = (w, h, r, tx, ty) => createBox(w / 1638.4, h / 1638.4, r, w * 0.5 + tx, h * 0.5 + ty);

const m = matrix(0.1, 0.2, 0.3, 0.4, 0.5, 0.6);
const ct = [0.5, 0.25, 2, 0.1, 10, -20, 30.5, 0.3];
const ctConcat = (t, s) => {
  const r = t.slice();
  for (const ch of [3, 0, 1, 2]) {
    r[4 + ch] = t[4 + ch] + t[ch] * s[4 + ch];
    r[ch] = t[ch] * s[ch];
  }
  return r;
};
const names = ['redMultiplier', 'greenMultiplier', 'blueMultiplier', 'alphaMultiplier',
  'redOffset', 'greenOffset', 'blueOffset', 'alphaOffset'];
const ctText = (t) => `(${t.map((v, i) => `${names[i]}=${v}`).join(', ')})`;

const cases = {
  'm.concat(m)': text(concat(m, m)),
  'm.concat(axis-aligned (2, 0, 0, 3, 0.7, 0.9))': text(concat(m, matrix(2, 0, 0, 3, 0.7, 0.9))),
  'axis-aligned (0.1, 0, 0, 0.3, 0.7, 0.9) squared': text(concat(matrix(0.1, 0, 0, 0.3, 0.7, 0.9),
    matrix(0.1, 0, 0, 0.3, 0.7, 0.9))),
  'm.invert()': text(invert(m)),
  'm.rotate(1)': text(rotate(m, 1)),
  'm.scale(3, 0.1)': text(matrix(m.a * 3, m.b * 0.1, m.c * 3, m.d * 0.1, m.tx * 3, m.ty * 0.1)),
  'm.translate(0.1, 0.2)': text(matrix(m.a, m.b, m.c, m.d, m.tx + 0.1, m.ty + 0.2)),
  'createGradientBox(1638.4, 1638.4)': text(gradientBox(1638.4, 1638.4, 0, 0, 0)),
  'createGradientBox(100, 50, 0.5, 10, 20)': text(gradientBox(100, 50, 0.5, 10, 20)),
  'createBox(2, 3, 1, 4, 5)': text(createBox(2, 3, 1, 4, 5)),
  'm.transformPoint(0.7, 0.9)': `(x=${m.tx + (m.a * 0.7 + m.c * 0.9)}, y=${m.ty + (m.d * 0.9 + m.b * 0.7)})`,
  'm.deltaTransformPoint(0.7, 0.9)': `(x=${m.a * 0.7 + m.c * 0.9}, y=${m.b * 0.7 + m.d * 0.9})`,
  'ct.concat(ct)': ctText(ctConcat(ct, ct)),
  'ct.concat(new ColorTransform(2, 2, 2, 2, 1, 1, 1, 1))': ctText(ctConcat(ct, [2, 2, 2, 2, 1, 1, 1, 1])),
  'color of offsets -1, 0, 0': String((-1 << 16 | 0 << 8 | 0) >>> 0),
  'color of offsets 127.9, 300, -0.5': String(((127.9 | 0) << 16 | (300 | 0) << 8 | (-0.5 | 0)) >>> 0),
};
for (const [name, value] of Object.entries(cases)) console.log(`${name}: ${value}`);
