import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { init } from '../engine.js';
import { projectText, parseProject, csvText } from '../project.js';
import { keptRemnants, isKept, offcutStats, offcutCsvRows } from '../offcuts.js';

before(() => {
  init(readFileSync(process.env.QZ_WASM ?? 'build/wasm/engine.wasm'));
});

const inputs = {
  project: 'P',
  stock: '6000',
  kerf: '4',
  stocks: [],
  priority: 'stock',
  rows: [['A', 'D1', 'X', '2500', '10', '90', '90']],
};

test('the minimum offcut goes into the file only when set, and comes back from it', () => {
  const off = projectText(inputs);
  for (const offcut of [undefined, '', '0', '0.0']) assert.equal(projectText({ ...inputs, offcut }), off, String(offcut));
  assert.equal('offcut' in parseProject(off), false);

  const on = projectText({ ...inputs, offcut: '1000' });
  assert.deepEqual(Object.keys(JSON.parse(on)).at(-1), 'offcut');
  assert.deepEqual(parseProject(on), { ...inputs, offcut: '1000' });
  // A value the field cannot hold opens as empty, as the other lengths do.
  for (const [value, opened] of [[750.5, '750.5'], ['12,5', ''], [null, ''], [true, '']]) {
    assert.equal(parseProject(JSON.stringify({ ...inputs, offcut: value })).offcut, opened, String(value));
  }
});

// Three patterns of one code: two leave 1,000 mm, one 300 mm, counted per bar.
const plan = {
  patterns: [
    { code: 'A', rem: 1000000, count: 4 },
    { code: 'A', rem: 300000, count: 2 },
    { code: 'B', rem: 1000000, count: 1 },
    { code: 'A', rem: 0, count: 3 },
  ],
  offcuts: [
    { code: 'A', L: 1000000, n: 4 },
    { code: 'B', L: 1000000, n: 1 },
  ],
};

test('a remnant is kept where the plan lists its code and length', () => {
  const kept = keptRemnants(plan);
  assert.deepEqual(plan.patterns.map((p) => isKept(kept, p)), [true, false, true, false]);
  const off = { patterns: plan.patterns };
  assert.equal(keptRemnants(off), null);
  assert.deepEqual(off.patterns.map((p) => isKept(null, p)), [false, false, false, false]);
});

test('the totals count kept offcuts per bar and the rest of the remnants as scrap', () => {
  assert.deepEqual(offcutStats(plan), [
    [117, '5 · 5 m'],
    [118, '0,6 m'],
  ]);
});

test('the offcut CSV: byte-order mark, quoted cells, Turkish numbers, headings in the language', () => {
  const bytes = csvText(offcutCsvRows({ offcuts: [...plan.offcuts, { code: 'Ç "1"', L: 1234500, n: 12 }] }));
  assert.equal(
    bytes,
    '\uFEFF"Profil";"Artık mm";"Adet"\r\n"A";"1.000";"4"\r\n"B";"1.000";"1"\r\n"Ç ""1""";"1.234,5";"12"',
  );
});

// The same bars trimmed 10 mm at the front and 5 mm at the end: each offcut
// that comes off the saw is its remnant and the end trim, 1,005 mm.
const trimmedPlan = {
  patterns: plan.patterns.map((p) => ({ ...p, trims: 15000 })),
  offcuts: plan.offcuts.map((o) => ({ ...o, L: o.L + 5000 })),
  trimFront: 10000,
  trimEnd: 5000,
  grip: 0,
};

test('with trims an offcut is its remnant and the end trim, and the trims left are scrap', () => {
  assert.deepEqual(trimmedPlan.patterns.map((p) => isKept(keptRemnants(trimmedPlan), p)), [true, false, true, false]);
  // A list that names the remnants alone keeps none of them.
  const untrimmed = { ...trimmedPlan, offcuts: plan.offcuts };
  assert.deepEqual(trimmedPlan.patterns.map((p) => isKept(keptRemnants(untrimmed), p)), [false, false, false, false]);
  // Scrap: 0.6 m of remnant and 10 bars' 15 mm of trims, less the 5 offcuts' 5 mm of end trim.
  assert.deepEqual(offcutStats(trimmedPlan), [
    [117, '5 · 5,025 m'],
    [118, '0,725 m'],
  ]);
});
