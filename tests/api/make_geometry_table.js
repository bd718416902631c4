// Prints the expected texts of GeometryApiTest's table of numbers: the same
// formulas in Node's arithmetic, Math.min/Math.max and Number-to-String.
// Run: node tests/api/make_geometry_table.js
'use strict';

const point = (x, y) => `(x=${x}, y=${y})`;
const rect = (x, y, w, h) => `(x=${x}, y=${y}, w=${w}, h=${h})`;
const interpolate = (x1, y1, x2, y2, f) => point(x2 + (x1 - x2) * f, y2 + (y1 - y2) * f);
const normalize = (x, y, t) => {
  const l = Math.sqrt(x * x + y * y);
  return l > 0 ? point((t / l) * x, (t / l) * y) : point(x, y);
};

const cases = {
  'interpolate (0.7, 0.1) (0.1, 0.2) 0.3': interpolate(0.7, 0.1, 0.1, 0.2, 0.3),
  'pt1 * f + pt2 * (1 - f) would give': point(0.7 * 0.3 + 0.1 * (1 - 0.3), 0.1 * 0.3 + 0.2 * (1 - 0.3)),
  'normalize (1, 1) to 1': normalize(1, 1, 1),
  'length of (1, 1)': String(Math.sqrt(1 * 1 + 1 * 1)),
  'polar 2 at 1 radian': point(Math.cos(1) * 2, Math.sin(1) * 2),
  'distance (0.1, 0.2) (0.4, 0.6)': String(Math.sqrt((0.1 - 0.4) ** 2 + (0.2 - 0.6) ** 2)),
  'left of (0.1, 0.2, 0.3, 0.4) set to 0.7': rect(0.7, 0.2, 0.3 + (0.1 - 0.7), 0.4),
  'right of (0.1, 0.2, 0.3, 0.4)': String(0.1 + 0.3),
  'inflate (0.1, 0.2, 0.3, 0.4) by 0.1, 0.2': rect(0.1 - 0.1, 0.2 - 0.2, (0.1 + 0.1) + 0.3, (0.2 + 0.2) + 0.4),
  'union (0.1, 0.1, 0.2, 0.2) (0.3, 0.3, 0.1, 0.1)':
    rect(0.1, 0.1, Math.max(0.1 + 0.2, 0.3 + 0.1) - 0.1, Math.max(0.1 + 0.2, 0.3 + 0.1) - 0.1),
  'intersection (0, 0, NaN, 10) (5, 5, 10, 10)': rect(5, 5, Math.min(NaN, 15) - 5, Math.min(10, 15) - 5),
};
for (const [name, value] of Object.entries(cases)) console.log(`${name}: ${value}`);
