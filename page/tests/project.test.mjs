import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { init } from '../engine.js';
import { projectText, parseProject, csvText, orderCsvRows, cutCsvRows } from '../project.js';
import { T } from '../texts.js';

// The CSV numbers go through the engine's mm.
before(async () => {
  init(readFileSync(process.env.QZ_WASM ?? 'build/wasm/engine.wasm'));
});

const inputs = {
  project: ' Mutfak "A" ',
  stock: '6000.5',
  kerf: '',
  stocks: [['T64 F 01', '6000', '10'], ['', '', '']],
  priority: 'long',
  rows: [
    ['T64 F 01', 'D01', 'Kasa; yatay', '1000', '200', '45', '90'],
    ['', '', '', '', '', '', ''],
    ['ç', '', '', '', '', '90', '90'],
  ],
};

test('a saved project opens with every input, empty rows included', () => {
  const text = projectText(inputs);
  assert.ok(text.startsWith('{\n  "project": " Mutfak \\"A\\" ",\n  "stock": "6000.5",\n'));
  assert.ok(text.includes('\n  "stocks": [\n    [\n      "T64 F 01",\n'));
  assert.ok(text.endsWith('\n  ]\n}'));
  const keys = ['project', 'stock', 'kerf', 'stocks', 'priority', 'rows'];
  assert.deepEqual(Object.keys(JSON.parse(text)), keys);
  const opened = parseProject(text);
  const rows = inputs.rows.map((row, i) => (i === 1 ? ['', '', '', '', '', '90', '90'] : row));
  assert.deepEqual(opened, { ...inputs, rows });
  assert.equal(projectText({ ...inputs, stocks: [] }).includes('"stocks": [],'), true);
});

test('opening takes what the fields can hold and fills in the rest', () => {
  const open = (doc) => parseProject(JSON.stringify({ rows: [], ...doc }));
  const cases = [
    [{}, { project: '', stock: '', kerf: '', stocks: [], priority: 'best', rows: [] }],
    [{ project: 12.5, stock: 6000, kerf: '6.5' }, { project: '12.5', stock: '6000', kerf: '6.5' }],
    [{ project: null, stock: '6000,5', kerf: ' 6' }, { project: '', stock: '', kerf: '' }],
    [{ stock: 'abc', kerf: null, priority: '' }, { stock: '', kerf: '', priority: 'best' }],
    [{ priority: 'fast', stocks: 'none' }, { priority: 'fast', stocks: [] }],
    [{ priority: true }, { priority: 'true' }],
    [{ priority: ['long'] }, { priority: '["long"]' }],
    [{ priority: null }, { priority: 'best' }],
    [{ stocks: [['A', 6000], { code: 'C' }, ['B', '5000', '3', 'x'], 'D', [null, 1]] }, {
      stocks: [['A', '6000', '0'], ['B', '5000', '3'], ['', '1', '0']],
    }],
    [{ rows: [['A', 'D1', 'X', 100, 2]] }, { rows: [['A', 'D1', 'X', '100', '2', '90', '90']] }],
    [{ rows: [['A', 'D1', null, '100', '2', 45]] }, { rows: [['A', 'D1', '', '100', '2', '45', '45']] }],
    [{ rows: [['A', 'D1', 'X', '1', '2', '30', 45]] }, { rows: [['A', 'D1', 'X', '1', '2', '90', '45']] }],
    [{ rows: [['A', 'D1', 'X', '1', '2', 45, '45°']] }, { rows: [['A', 'D1', 'X', '1', '2', '45', '90']] }],
    [{ rows: [['A', 'D1', 'X', '1', '2', 45, null]] }, { rows: [['A', 'D1', 'X', '1', '2', '45', '45']] }],
    [{ rows: [['A', 'D1', 'X', '1', '2', null, 45]] }, { rows: [['A', 'D1', 'X', '1', '2', '90', '45']] }],
  ];
  for (const [doc, expected] of cases) {
    const opened = open(doc);
    for (const [key, value] of Object.entries(expected)) {
      assert.deepEqual(opened[key], value, JSON.stringify(doc));
    }
  }
});

test('a file that is no project is refused before anything is taken from it', () => {
  let parserMessage;
  try {
    JSON.parse('{"rows": [');
  } catch (e) {
    parserMessage = e.message;
  }
  assert.throws(() => parseProject('{"rows": ['), { message: parserMessage });
  const shapes = [
    'null',
    '[]',
    '"rows"',
    '5',
    '{}',
    '{"rows": {}}',
    '{"rows": [[1, 2, 3, 4]]}',
    '{"rows": [[1, 2, 3, 4, 5, 6, 7, 8]]}',
    '{"rows": ["A\\tD1\\tX\\t1\\t2"]}',
  ];
  for (const text of shapes) assert.throws(() => parseProject(text), { message: T(53) }, text);
});

test('CSV cells are always quoted, quotes doubled, rows joined by CRLF', () => {
  const text = csvText([
    ['a"b', 'x;y', 1234],
    ['', 'ü', '"'],
  ]);
  assert.equal(text, '\uFEFF"a""b";"x;y";"1234"\r\n"";"ü";""""');
});

test('CSV rows of a plan: Turkish numbers, plain counts, one row per part entry', () => {
  const parts = [
    { poz: 'D1', part: 'Kasa "üst"', L: 2580000, angle: '90', right: '45', n: 1 },
    { poz: 'D2', part: 'a;b', L: 1250500, angle: '45', right: '45', n: 2 },
    { poz: 'D3', part: '', L: 1000, angle: '90', right: '90', n: 3 },
  ];
  const plan = {
    patterns: [{ code: 'A', S: 6000000, source: 'purchase', count: 1234, rem: 152000, parts }],
    orders: [
      { code: 'A', S: 6000000, bars: 1234, inventory: 0, purchase: 1234, net: 15200000, cut: 1800000, rem: 4640 },
    ],
  };
  assert.deepEqual(orderCsvRows(plan)[1], ['A', '6.000', 1234, 0, 1234, '15,2', '1.800', '0,005']);
  const cuts = cutCsvRows(plan);
  assert.equal(cuts.length, 4);
  const second = [1, 'A', '6.000', T(78), 1234, 'D2', 'a;b', '1.250,5', '45°', '45°', 2, 2468, '152'];
  assert.deepEqual(cuts[2], second);
  assert.ok(csvText(cuts).includes('"Kasa ""üst"""'));
  assert.deepEqual(
    cuts.slice(1).map((row) => row.slice(0, 5).concat(row[12])),
    Array(3).fill([1, 'A', '6.000', T(78), 1234, '152']),
  );
});

// The label format is saved only when it is not the first, so a project that
// keeps the default is written as before; an unknown format opens as the first.
test('the label format goes into the file under its key, and comes back from it', () => {
  const plain = projectText(inputs);
  assert.equal(projectText({ ...inputs, labels: 'a4-3x8' }), plain);
  const kept = projectText({ ...inputs, labels: 'roll-62' });
  assert.deepEqual(Object.keys(JSON.parse(kept)), ['project', 'stock', 'kerf', 'stocks', 'priority', 'rows', 'labels']);
  assert.equal(parseProject(kept).labels, 'roll-62');
  assert.equal('labels' in parseProject(plain), false);
  const open = (labels) => parseProject(JSON.stringify({ rows: [], labels })).labels;
  const cases = [['a4-2x7', 'a4-2x7'], ['label-100x50', 'label-100x50'], ['A4-2X7', 'a4-3x8'], [null, 'a4-3x8'], [7, 'a4-3x8']];
  for (const [labels, expected] of cases) assert.equal(open(labels), expected, String(labels));
});

// The saw's terms are saved only when set, each under its field's id after
// the other keys, so a project without them is written as before and an older
// file opens with the three fields empty.
test("the saw's terms go into the file only when set, and come back from it", () => {
  const plain = projectText(inputs);
  for (const value of [undefined, '', '0', '0.0']) {
    assert.equal(projectText({ ...inputs, trimFront: value, trimEnd: value, grip: value }), plain, String(value));
  }
  for (const key of ['trimFront', 'trimEnd', 'grip']) assert.equal(key in parseProject(plain), false, key);

  const saw = { trimFront: '10', trimEnd: '5.5', grip: '200' };
  const kept = projectText({ ...inputs, labels: 'roll-62', offcut: '500', ...saw });
  assert.deepEqual(Object.keys(JSON.parse(kept)).slice(6), ['labels', 'offcut', 'trimFront', 'trimEnd', 'grip']);
  const { labels, offcut, trimFront, trimEnd, grip } = parseProject(kept);
  assert.deepEqual({ labels, offcut, trimFront, trimEnd, grip }, { labels: 'roll-62', offcut: '500', ...saw });
  const one = JSON.parse(projectText({ ...inputs, trimEnd: '', grip: '300' }));
  assert.deepEqual([one.trimFront, one.trimEnd, one.grip], [undefined, undefined, '300']);

  // A value the field cannot hold opens as empty, as the other lengths do.
  const open = (grip) => parseProject(JSON.stringify({ rows: [], grip })).grip;
  for (const [value, opened] of [[150, '150'], ['7.5', '7.5'], ['12,5', ''], [null, ''], [false, ''], [[10], '']]) {
    assert.equal(open(value), opened, JSON.stringify(value));
  }
});

// Two codes, 6,000 mm bars trimmed 10 + 10 mm: with trims each row still adds
// up to its bars, so the CSV gains the trims between the kerf and the remnant.
test('the order CSV shows the trims only when the plan trims its bars', () => {
  const orders = [
    { code: 'A', S: 6000000, bars: 3, inventory: 1, purchase: 2, net: 17000000, cut: 60000, trims: 60000, rem: 880000 },
    { code: 'B', S: 6000000, bars: 1, inventory: 0, purchase: 1, net: 5500000, cut: 12000, trims: 20000, rem: 468000 },
  ];
  for (const o of orders) assert.equal(o.net + o.cut + o.trims + o.rem, o.bars * o.S, o.code);
  const head = [22, 23, 24, 74, 75, 25, 26, 27].map(T);
  const plain = orderCsvRows({ orders: orders.map(({ trims, ...o }) => o) });
  assert.deepEqual(plain[0], head);
  assert.deepEqual(plain[1], ['A', '6.000', 3, 1, 2, '17', '60', '0,88']);

  const rows = orderCsvRows({ orders, trimFront: 10000, trimEnd: 10000, grip: 0 });
  assert.deepEqual(rows[0], [...head.slice(0, 7), T(134), head[7]]);
  assert.deepEqual(rows.slice(1), [
    ['A', '6.000', 3, 1, 2, '17', '60', '60', '0,88'],
    ['B', '6.000', 1, 0, 1, '5,5', '12', '20', '0,468'],
  ]);
  // One trim set is enough.
  const endOnly = orderCsvRows({ orders: orders.map((o) => ({ ...o, trims: o.bars * 5000 })), trimFront: 0, trimEnd: 5000, grip: 0 });
  assert.deepEqual(endOnly.map((row) => row[7]), [T(134), '15', '5']);
  // A grip alone trims nothing: the rows' trims are 0 and the CSV is as before.
  const gripOnly = orderCsvRows({ orders: orders.map((o) => ({ ...o, trims: 0 })), trimFront: 0, trimEnd: 0, grip: 200000 });
  assert.deepEqual(gripOnly.map((row) => row.length), [8, 8, 8]);
  assert.deepEqual(gripOnly[0], head);
});

// The buyable lengths are saved only when the table has a filled row, after
// every other key, so a project without them is written as before and an
// older file opens without the member (and the page with the table empty).
test('the buyable lengths go into the file only when there are any, and come back from it', () => {
  const plain = projectText(inputs);
  for (const buy of [undefined, []]) assert.equal(projectText({ ...inputs, buy }), plain, String(buy));
  assert.equal('buy' in parseProject(plain), false);

  const buy = [['T64 F 01', '6000', '10', 'm'], ['', '', '', ''], ['', '6500.5', '66', 'bar'], ['B', '5000', '', '']];
  const kept = projectText({ ...inputs, labels: 'roll-62', grip: '200', buy });
  assert.deepEqual(Object.keys(JSON.parse(kept)).slice(6), ['labels', 'grip', 'buy']);
  assert.deepEqual(parseProject(kept).buy, buy);

  // Every value a text; short rows filled in, long ones cut; a unit the page
  // has no option for is kept as the file writes it.
  const open = (value) => parseProject(JSON.stringify({ rows: [], buy: value })).buy;
  const cases = [
    [[['A', 6000, 10.5, 'bar'], 'x', null, { code: 'B' }, ['B', '5000'], [null, 1, '2', 'm', 'more'], ['C', '1', '2', 'kg']], [
      ['A', '6000', '10.5', 'bar'], ['B', '5000', '', ''], ['', '1', '2', 'm'], ['C', '1', '2', 'kg'],
    ]],
    ['none', []],
    [null, []],
  ];
  for (const [value, expected] of cases) assert.deepEqual(open(value), expected, JSON.stringify(value));
});
