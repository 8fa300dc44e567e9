// The engine's WebAssembly module through page/engine.js: the sample project,
// failures with their messages, texts crossing the boundary, and plans equal
// to those of the native qz-plan on the same project files.
import { test, describe, before } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as engine from '../engine.js';
import { T } from '../texts.js';
import { setLang } from '../state.js';
import { parseProject } from '../project.js';
import { sample, generate } from '../../bench/inputs.mjs';
import { families } from '../../bench/jobs.mjs';
import { runProject as runNative } from '../../engine/tests/qzplan.mjs';

const buildDir = process.env.QZ_BUILD ?? 'build';

function built(path) {
  if (!existsSync(path)) throw new Error(`${path} is missing: build first, or run the tests through ctest`);
  return path;
}

before(async () => {
  engine.init(readFileSync(built(process.env.QZ_WASM ?? join(buildDir, 'wasm/engine.wasm'))));
  engine.setMessages(T);
});

// A project file as the page opens it (the page's own parser) and runs it:
// the tables read back trimmed, the browser's field rules, then the run flow.
const options = ['best', 'short', 'long', 'optimal', 'stock'];

function readBack(entry) {
  const texts = entry.slice(0, 5).map((t) => t.trim());
  return texts.every((t) => t === '') ? [...texts, '', ''] : [...texts, entry[5], entry[6]];
}

// A number field empties itself when its text reads as infinite.
const numberField = (text) => (Number.isFinite(Number(text)) ? text : '');

function runProject(project) {
  const p = parseProject(JSON.stringify(project));
  const rows = p.rows.map(readBack).filter((row) => row.some((t) => t !== ''));
  const stocks = p.stocks.map((entry) => entry.map((t) => t.trim()));
  try {
    const { S, K } = engine.settings(numberField(p.stock), numberField(p.kerf), rows.length);
    const offcut = engine.offcutLength(numberField(p.offcut ?? ''));
    const saw = engine.sawSettings(...['trimFront', 'trimEnd', 'grip'].map((key) => numberField(p[key] ?? '')), S, K);
    const stockMap = engine.getStockMap(K, stocks);
    const priority = options.includes(p.priority) ? p.priority : '';
    return { ok: true, plan: engine.optimize(rows, { S, K, offcut, ...saw }, stockMap, priority) };
  } catch (e) {
    if (e.text === undefined) throw e;
    return { ok: false, text: e.text, detail: e.detail };
  }
}

function failure(fn) {
  try {
    fn();
  } catch (e) {
    return e;
  }
  assert.fail('no failure');
}

describe('the sample project', () => {
  test('"best" gives the plan of the "short" packing, record by record', () => {
    const result = runProject(sample);
    assert.equal(result.ok, true);
    const part = (poz, name, L, left, right, n) => ({ poz, part: name, L: L * 1000, angle: left, right, n });
    const pattern = (S, count, rem, parts, net, kerf) => ({
      code: 'T64 F 01',
      S: S * 1000,
      source: 'inventory',
      count,
      rem: rem * 1000,
      parts,
      net: net * 1000,
      kerf: kerf * 1000,
    });
    const order = (S, bars, net, cut, rem) => ({
      code: 'T64 F 01',
      S: S * 1000,
      bars,
      inventory: bars,
      purchase: 0,
      net: net * 1000,
      cut: cut * 1000,
      rem: rem * 1000,
    });
    const long = (n) => part('D01', 'Kasa yatay', 1000, '45', '45', n);
    const short = (n) => part('D01', 'Kasa düşey', 500, '45', '45', n);
    const { quality, ...records } = result.plan;
    assert.deepEqual(records, {
      patterns: [
        pattern(
          5000,
          100,
          152,
          [
            part('D04', 'Kasa düşey', 2580, '90', '45', 1),
            part('D04', 'Kasa yatay', 1250, '90', '90', 1),
            long(1),
          ],
          4830,
          18,
        ),
        pattern(6000, 10, 464, [long(5), short(1)], 5500, 36),
        pattern(6500, 8, 464, [long(6)], 6000, 36),
        pattern(6500, 1, 440, [long(2), short(8)], 6000, 60),
        pattern(6500, 15, 428, [short(12)], 6000, 72),
        pattern(6500, 1, 5488, [short(2)], 1000, 12),
      ],
      orders: [
        order(5000, 100, 483000, 1800, 15200),
        order(6000, 10, 55000, 360, 4640),
        order(6500, 25, 145000, 1440, 16060),
      ],
      totalBars: 135,
      totalPieces: 600,
      K: 6000,
    });
    // The 135 bars hold 722,500 mm; no packing of these pieces needs less than 707,000 mm.
    assert.deepEqual(quality, [
      { code: 'T64 F 01', used: 722500000, bound: 707000000, proven: false, bought: 0, boughtBound: 0, onHand: 885000000, startUsed: 722500000 },
    ]);
    // The page relies on the record fields standing in this order.
    assert.deepEqual(Object.keys(result.plan.patterns[0]), ['code', 'S', 'source', 'count', 'rem', 'parts', 'net', 'kerf']);
  });

  test('each strategy alone', () => {
    const { S, K } = engine.settings(sample.stock, sample.kerf, sample.rows.length);
    const stockMap = engine.getStockMap(K, sample.stocks);
    for (const [priority, bars, byLength, patterns, remMm] of [
      ['short', 135, [[5000, 100], [6000, 10], [6500, 25]], 6, 35900],
      ['long', 129, [[6500, 50], [6000, 10], [5000, 69]], 8, 43400],
      ['fit', 129, [[6000, 10], [6500, 50], [5000, 69]], 9, 43400],
    ]) {
      const plan = engine.optimize(sample.rows, { S, K }, stockMap, priority);
      assert.equal(plan.totalBars, bars, priority);
      assert.deepEqual(plan.orders.map((o) => [o.S / 1000, o.bars]), byLength, priority);
      assert.equal(plan.patterns.length, patterns, priority);
      assert.equal(plan.orders.reduce((sum, o) => sum + o.rem, 0), remMm * 1000, priority);
    }
  });
});

describe('failures', () => {
  const noStock = new Map();
  const cases = [
    ['empty default stock length', () => engine.settings('', '6', 1), 51, ''],
    ['no cut row', () => engine.settings('6000', '6', 0), 51, ''],
    ['kerf as long as the stock', () => engine.settings('6000', '6000', 1), 51, ''],
    ['stock row with only its code', () => engine.getStockMap(0, [['t64', '', '']]), 72, 'T64'],
    ['stock length not above the kerf', () => engine.getStockMap(6000, [['ı', '6', '1']]), 72, 'I'],
    ['cut row too long', () => engine.optimize([['A', 'P1', 'X', '6001', '1']], { S: 6000000, K: 0 }, noStock), 46, 'A / P1 / X / 6001 / 1'],
    [
      'quantity shown as typed',
      () => engine.optimize([['a', 'd01', 'X', '100', '2,5', '45', '45']], { S: 6000000, K: 0 }, noStock),
      46,
      'A / D01 / X / 100 / 2,5',
    ],
    [
      'stock run out, with the cost',
      () => engine.optimize([['A', 'P', 'X', '6500', '2']], { S: 6000000, K: 6000 }, new Map([['A', [{ S: 7000000, n: 1 }]]])),
      46,
      'A / 6506',
    ],
    [
      'cost as a plain decimal',
      () => engine.optimize([['A', 'P', 'X', '1000', '3']], { S: 1000000, K: 500 }, new Map([['A', [{ S: 2000000, n: 1 }]]])),
      46,
      'A / 1000.5',
    ],
    ['more than 5,000,000 pieces', () => engine.optimize([['A', 'P', 'X', '1', '5000001']], { S: 6000000, K: 0 }, noStock), 47, ''],
  ];
  for (const [name, fn, text, detail] of cases) {
    test(name, () => {
      const e = failure(fn);
      assert.ok(e instanceof Error);
      assert.equal(e.text, text);
      assert.equal(e.detail, detail);
      assert.equal(e.message, T(text) + detail);
    });
  }

  test('the message is in the language of the moment of the failure', () => {
    setLang('en');
    try {
      assert.equal(failure(() => engine.settings('', '', 1)).message, 'Check stock, kerf and cutting entries.');
    } finally {
      setLang('tr');
    }
    assert.equal(failure(() => engine.settings('', '', 1)).message, 'Stok, testere ve kesim girişlerini kontrol edin.');
  });

  test('bad units are refused before the engine is called', () => {
    assert.throws(() => engine.optimize([['A', 'P', 'X', '1', '1']], { S: 6000.5, K: 0 }, noStock), RangeError);
    assert.throws(() => engine.getStockMap(NaN, []), RangeError);
  });
});

describe('numbers', () => {
  test('num and scale read texts as the engine does', () => {
    for (const [text, value, units] of [
      ['\u00a0 1,5\ufeff\u3000', 1.5, 1500],
      ['1.000', 1, 1000],
      ['1.000,5', NaN, NaN],
      ['0x10', 16, 16000],
      ['', 0, 0],
      ['4,0005', 4.0005, 4000],
      ['1,0005', 1.0005, 1001],
      ['1e400', Infinity, Infinity],
    ]) {
      assert.equal(engine.num(text), value, text);
      assert.equal(engine.scale(text), units, text);
    }
  });

  test('mm rounds halves up', () => {
    assert.equal(engine.unit, 1000);
    assert.equal(engine.mm(1234568), 1234.568);
    assert.equal(engine.mm(-2500.5), -2.5);
    assert.equal(engine.mm(2.5), 0.003);
  });
});

describe('texts crossing the module', () => {
  const plan = (rows, stockRows = []) => engine.optimize(rows, { S: 6000000, K: 0 }, engine.getStockMap(0, stockRows));

  test('codes and positions are upper-cased as toUpperCase does; part names stay as typed', () => {
    const p = plan(
      [
        ['straße', 'ıi', '\ufeffKasa 😀 ǆ', '1000', '1'],
        ['ǆ', 'é', 'x\u0301', '1000', '1'],
      ],
      [['ǅ', '6000', '1']],
    );
    assert.deepEqual(
      p.patterns.map((r) => [r.code, r.source, r.parts.map((x) => [x.poz, x.part])]),
      [
        ['STRASSE', 'purchase', [['II', '\ufeffKasa 😀 ǆ']]],
        ['Ǆ', 'inventory', [['É', 'x\u0301']]],
      ],
    );
  });

  test('halves of a surrogate pair in neighbouring texts stay apart', () => {
    const p = plan([['A', 'P\ud83d', '\ude00x', '1000', '1']]);
    assert.deepEqual(p.patterns[0].parts[0], { poz: 'P\ufffd', part: '\ufffdx', L: 1000000, angle: '90', right: '90', n: 1 });
  });

  test('a cut list of 100,000 rows crosses whole while the module grows', () => {
    const count = 100000;
    const rows = Array.from({ length: count }, (_, i) => ['A', `p${i}`, `ç${i}`, String(100 + i / 1000), '1']);
    const p = plan(rows);
    assert.equal(p.totalPieces, count);
    const found = new Map(p.patterns.flatMap((r) => r.parts.map((x) => [x.poz, [x.part, x.L, x.n]])));
    assert.equal(found.size, count);
    for (let i = 0; i < count; i += 9973) assert.deepEqual(found.get(`P${i}`), [`ç${i}`, 100000 + i, 1]);
  });

  test('equal lengths sort by the page collation', () => {
    const positions = ['d9', 'D10', 'ç1', 'c2', 'C1', 'Z'];
    const p = plan(positions.map((poz) => ['A', poz, 'X', '100', '1']));
    const expected = positions.map((poz) => poz.toUpperCase()).sort(new Intl.Collator().compare);
    assert.deepEqual(p.patterns[0].parts.map((x) => x.poz), expected);
  });
});

// Workshop-shaped jobs under "stock", with and without bars on hand.
function stockJobs() {
  const jobs = {};
  for (const [family, list] of Object.entries(families(8))) {
    list.forEach((job, i) => (jobs[`${family} ${i} under "stock"`] = { ...job, priority: 'stock' }));
  }
  return jobs;
}

// Offcuts from 500 mm, under a greedy strategy and under both searches.
function offcutJobs() {
  const jobs = {};
  for (const [family, list] of Object.entries(families(3))) {
    list.forEach((job, i) => {
      for (const priority of ['best', 'optimal', 'stock']) {
        jobs[`${family} ${i} under "${priority}" with offcuts`] = { ...job, priority, offcut: '500' };
      }
    });
  }
  return jobs;
}

describe('the same plans as the native qz-plan', () => {
  const locale = new Intl.Collator().resolvedOptions().locale;
  const refusedRow = {
    stock: '6000',
    kerf: '0',
    rows: [
      ['A', 'P1', 'x', '1000', '1'],
      ['B', 'P1', 'x', '0', '1'],
      ['A', 'P2', 'x', 'abc', '1'],
    ],
  };
  const projects = {
    sample: () => JSON.parse(readFileSync('examples/sample.json', 'utf8')),
    unicode: {
      stock: '6000',
      kerf: 3.5,
      stocks: [['ǅ', '6500', '3'], ['straße', '5000,5', 2], ['x', '4000']],
      priority: 'long',
      rows: [
        ['STRASSE', 'd10', 'Kasa', '1500', 4, '45', '90'],
        ['ǆ', 'D9', 'kasa', '1500', '3', 45],
        ['Straße', 'ç1', 'Çıta', 1500, '5'],
        [' ǆ ', 'c2', '', '2000,25', '2', '30', '45'],
        ['', '', '', '', ''],
      ],
    },
    'no choice packs as short': { stock: 6000, kerf: '6', stocks: 'none', priority: 'fit', rows: sample.rows },
    generated: generate({ codes: 3, items: 60, pieces: 3000, minMm: 300, maxMm: 2500, priority: 'best' }),
    'generated short': generate({ codes: 2, items: 40, pieces: 2000, minMm: 100, maxMm: 5000, priority: 'short', seed: 7 }),
    'generated optimal': generate({ codes: 3, items: 60, pieces: 1500, minMm: 300, maxMm: 2500, priority: 'optimal', seed: 3 }),
    ...stockJobs(),
    ...offcutJobs(),
    'offcuts of the sample from its remnant of 440 mm': { ...sample, offcut: '440' },
    'offcut refused': { ...sample, offcut: '-1' },
    'one bar less, optimal': () => ({ ...JSON.parse(readFileSync('examples/one-bar-less.json', 'utf8')), priority: 'optimal' }),
    'refused row under optimal': { ...refusedRow, priority: 'optimal' },
    'refused row under best': refusedRow,
    'stock row refused': { stock: '6000', kerf: '6', stocks: [['T', '6', '1']], rows: sample.rows },
    'settings refused': { stock: '6000,5', kerf: '6', rows: sample.rows },
  };
  for (const [name, given] of Object.entries(projects)) {
    test(name, () => {
      const project = typeof given === 'function' ? given() : given;
      const cli = runNative(project, ['--locale', locale]);
      assert.ok(cli.code === 0 || cli.code === 1, cli.err);
      const wasm = JSON.parse(JSON.stringify(runProject(project)));
      assert.deepEqual(wasm, cli.json);
      assert.equal(JSON.stringify(wasm), JSON.stringify(cli.json), 'fields in the same order');
    });
  }
});
