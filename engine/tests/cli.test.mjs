// qz-plan end to end: project files in, one JSON document and an exit code out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { run, runProject } from './qzplan.mjs';
import { families } from '../../bench/families.mjs';

const sample = JSON.parse(readFileSync('examples/sample.json', 'utf8'));

const project = (changes) => ({ ...structuredClone(sample), ...changes });

test('the sample project gives the plan of the page', () => {
  const r = run(['examples/sample.json']);
  assert.equal(r.code, 0);
  assert.equal(r.json.ok, true);
  const p = r.json.plan;
  assert.deepEqual(Object.keys(p), ['patterns', 'orders', 'totalBars', 'totalPieces', 'K', 'quality']);
  assert.deepEqual(p.quality, [
    { code: 'T64 F 01', used: 722500000, bound: 707000000, proven: false, bought: 0, boughtBound: 0, onHand: 885000000, startUsed: 722500000 },
  ]);
  assert.deepEqual(Object.keys(p.patterns[0]), ['code', 'S', 'source', 'count', 'rem', 'parts', 'net', 'kerf']);
  assert.deepEqual(Object.keys(p.patterns[0].parts[0]), ['poz', 'part', 'L', 'angle', 'right', 'n']);
  assert.deepEqual(Object.keys(p.orders[0]), ['code', 'S', 'bars', 'inventory', 'purchase', 'net', 'cut', 'rem']);
  assert.deepEqual(Object.keys(p.quality[0]), ['code', 'used', 'bound', 'proven', 'bought', 'boughtBound', 'onHand', 'startUsed']);
  assert.equal(p.totalBars, 135);
  assert.equal(p.totalPieces, 600);
  assert.equal(p.K, 6000);
  assert.deepEqual(p.patterns.map((x) => [x.S, x.count, x.rem]), [
    [5000000, 100, 152000], [6000000, 10, 464000], [6500000, 8, 464000],
    [6500000, 1, 440000], [6500000, 15, 428000], [6500000, 1, 5488000],
  ]);
  assert.deepEqual(p.patterns[0].parts[0], { poz: 'D04', part: 'Kasa düşey', L: 2580000, angle: '90', right: '45', n: 1 });
  assert.deepEqual(p.orders, [
    { code: 'T64 F 01', S: 5000000, bars: 100, inventory: 100, purchase: 0, net: 483000000, cut: 1800000, rem: 15200000 },
    { code: 'T64 F 01', S: 6000000, bars: 10, inventory: 10, purchase: 0, net: 55000000, cut: 360000, rem: 4640000 },
    { code: 'T64 F 01', S: 6500000, bars: 25, inventory: 25, purchase: 0, net: 145000000, cut: 1440000, rem: 16060000 },
  ]);
});

test('standard input is read without a path or with -', () => {
  const text = readFileSync('examples/sample.json');
  for (const args of [[], ['-']]) {
    const r = run(args, text);
    assert.equal(r.code, 0);
    assert.equal(r.json.plan.totalBars, 135);
  }
});

test('the strategy selector takes only its three options', () => {
  const cases = [
    ['short', 135, [5000000, 6000000, 6500000]],
    ['long', 129, [6500000, 6000000, 5000000]],
    ['fit', 135, [5000000, 6000000, 6500000]], // no option of the selector: packs as "short"
    ['', 135, [5000000, 6000000, 6500000]],
    [undefined, 135, [5000000, 6000000, 6500000]],
    [['long'], 135, [5000000, 6000000, 6500000]], // no text: no option chosen
  ];
  for (const [priority, bars, lengths] of cases) {
    const r = runProject(project({ priority }));
    assert.equal(r.code, 0, String(priority));
    assert.equal(r.json.plan.totalBars, bars, String(priority));
    assert.deepEqual(r.json.plan.orders.map((o) => o.S), lengths, String(priority));
  }
});

test('fields hold what the page would show', () => {
  const r = runProject(project({
    stock: 6000,
    kerf: null,
    stocks: [['t64 f 01', 7000], 'no list', ['b', '1000', '1', 'extra']],
    rows: [
      ['T64 F 01', 'd01', null, 1000, 2],
      ['T64 F 01', 'D02', 'X', '1000', '1', 45],
      ['T64 F 01', 'D03', 'X', '1000', '1', '30', 45],
      ['T64 F 01', 'D04', 'X', '1000', '1', 45, null],
      ['  ', '', '', ' ', '', '45', '45'],
      ['T64 F 01', 'D05\n', 'A\r\nB', '1000', '1'],
    ],
  }));
  assert.equal(r.code, 0, r.out + r.err);
  const p = r.json.plan;
  assert.equal(p.K, 0);
  assert.equal(p.totalPieces, 6);
  assert.equal(p.patterns[0].source, 'purchase'); // the stock entry of two values has 0 bars
  const parts = p.patterns.flatMap((x) => x.parts).map((x) => [x.poz, x.part, x.angle, x.right, x.n]);
  assert.deepEqual(parts, [
    ['D01', '', '90', '90', 2],
    ['D02', 'X', '45', '45', 1],
    ['D03', 'X', '90', '45', 1],
    ['D04', 'X', '45', '45', 1],
    ['D05', 'AB', '90', '90', 1],
  ]);
  // A number field empties itself of a number too large for a double.
  const huge = runProject(project({ kerf: '1e400' }));
  assert.equal(huge.code, 0, huge.out);
  assert.equal(huge.json.plan.K, 0);
});

// The page's fields take texts and numbers; any other JSON value leaves them empty.
test('values that are neither text nor number open as empty fields', () => {
  const deep = '['.repeat(100000) + ']'.repeat(100000);
  const text = JSON.stringify(project({
    kerf: true,
    stocks: [],
    rows: [
      ['A', 'P1', true, '1000', '1', [45], { right: 45 }],
      ['A', 'P2', 'DEEP', '1000', '1'],
      ['A', 'P3', { part: 'X' }, '1000', '1', null, [45]],
    ],
  }));
  const r = runProject(text.replace('"DEEP"', deep));
  assert.equal(r.code, 0, r.err);
  assert.equal(r.json.plan.K, 0);
  const parts = r.json.plan.patterns.flatMap((x) => x.parts).map((x) => [x.poz, x.part, x.angle, x.right]);
  assert.deepEqual(parts, [['P1', '', '90', '90'], ['P2', '', '90', '90'], ['P3', '', '90', '90']]);
});

test('rule failures print the text number and detail', () => {
  const cases = [
    [{ rows: [] }, 51, ''],
    [{ rows: [['', '', '', '', '', '', '']] }, 51, ''],
    [{ stock: '6000,5' }, 51, ''],
    [{ stock: [6000] }, 51, ''],
    [{ stock: ' 6000' }, 51, ''],
    [{ stock: undefined }, 51, ''],
    [{ kerf: '6000' }, 51, ''],
    [{ stock: 'x', stocks: [['a', '', '']] }, 51, ''],
    [{ stocks: [['a', '', '']] }, 72, 'A'],
    [{ stocks: [['straße', '6000', '']] }, 72, 'STRASSE'],
    [{ stocks: [['a', '', '']], rows: [['A', 'P1', 'X', '0', '1']] }, 72, 'A'],
    [{ rows: [['a', 'p1', 'X', '1.000,5', '1']] }, 46, 'A / P1 / X / 1.000,5 / 1'],
    [{ rows: [['a', '', '', '', '']] }, 46, 'A /  /  /  / '],
    [{ stocks: [['A', '7000', '1']], rows: [['A', 'P1', 'X', '6500', '2']] }, 46, 'A / 6506'],
    [{ rows: [['A', 'P1', 'X', '1', '5000001']] }, 47, ''],
  ];
  for (const [changes, text, detail] of cases) {
    const r = runProject(project(changes));
    assert.equal(r.code, 1, JSON.stringify(changes) + r.err);
    assert.deepEqual(r.json, { ok: false, text, detail }, JSON.stringify(changes));
  }
});

// The plan is written without a JSON tree; its bytes must stay those of the
// compact form with the usual escapes, which is also what JSON.stringify writes.
test('plans and failures are printed in compact JSON with every text escaped as usual', () => {
  let odd = '"\\/\u007f çü عربي 中文 😀 \u2028';
  for (let c = 1; c < 0x20; c++) if (c !== 10 && c !== 13) odd += String.fromCharCode(c);
  const plan = runProject(project({ rows: [['T64 F 01' + odd, 'D1' + odd, odd, '1000', '3', '45', '90'], ['B', 'D2', odd, '2500', '2']] }));
  assert.equal(plan.code, 0, plan.err);
  assert.equal(plan.out, JSON.stringify(plan.json) + '\n');
  assert.equal(plan.json.plan.patterns[0].parts[0].part, odd);
  const failure = runProject(project({ stocks: [[odd, '', '']] }));
  assert.equal(failure.code, 1, failure.err);
  assert.equal(failure.out, JSON.stringify(failure.json) + '\n');
  assert.equal(failure.json.detail, odd.toUpperCase());
});

test('files that are no project files exit with 2 and a message', () => {
  const cases = [
    '{"rows": [',
    'null',
    '[]',
    '"rows"',
    '{}',
    '{"rows": {}}',
    '{"rows": [["a", "b", "c", "d"]]}',
    '{"rows": [["a", "b", "c", "d", "e", "f", "g", "h"]]}',
    '{"rows": ["abcde"]}',
  ];
  for (const text of cases) {
    const r = runProject(text);
    assert.equal(r.code, 2, text);
    assert.equal(r.out, '', text);
    assert.match(r.err, /qz-plan: .+/, text);
  }
  for (const path of ['/nonexistent/project.json', tmpdir()]) {
    const unreadable = run([path]);
    assert.equal(unreadable.code, 2, path);
    assert.match(unreadable.err, /cannot read/, path);
  }
  assert.equal(run(['--bogus', 'examples/sample.json']).code, 2);
});

test('a byte-order mark is skipped and bad bytes become U+FFFD', () => {
  const text = JSON.stringify(project({ rows: [['A', 'P1', 'x@y', '1000', '1']] }));
  const bytes = Buffer.concat([
    Buffer.from([0xef, 0xbb, 0xbf]),
    Buffer.from(text).map((b) => (b === 0x40 ? 0xff : b)), // the "@" becomes a stray byte
  ]);
  const r = runProject(bytes);
  assert.equal(r.code, 0, r.err);
  assert.equal(r.json.plan.patterns[0].parts[0].part, 'x\ufffdy');
});

test('escapes of unpaired surrogates open as U+FFFD, as the engine sees them in the page', () => {
  const rows = [['A', 'p\udc00', '\ud800x', '2000', '1'], ['A', 'P2', 'y\ud83d\ude00', '1000', '1']];
  const text = JSON.stringify(project({ stocks: [], rows }));
  assert.match(text, /\\ud800x/);
  const r = runProject(text);
  assert.equal(r.code, 0, r.err);
  assert.deepEqual(r.json.plan.patterns[0].parts.map((x) => [x.poz, x.part]), [['P\ufffd', '\ufffdx'], ['P2', 'y\ud83d\ude00']]);
});

test('--locale sets the collation of part names', () => {
  const p = project({ stocks: [], rows: [['A', 'P1', 'i', '1000', '1'], ['A', 'P1', 'ı', '1000', '1']] });
  const parts = (args) => runProject(p, args).json.plan.patterns[0].parts.map((x) => x.part);
  assert.deepEqual(parts(['--locale', 'tr']), ['ı', 'i']);
  assert.deepEqual(parts(['--locale', 'en']), ['i', 'ı']);
});

// Bar 6000, kerf 4: "best" cuts 9 bars where 8 suffice.
const oneBarLess = JSON.parse(readFileSync('examples/one-bar-less.json', 'utf8'));

test('"optimal" from the project file or from --priority, with the quality per code', () => {
  const best = runProject(oneBarLess);
  assert.equal(best.json.plan.totalBars, 9);
  assert.deepEqual(best.json.plan.quality, [
    { code: 'A', used: 54000000, bound: 48000000, proven: false, bought: 54000000, boughtBound: 48000000, onHand: 0, startUsed: 54000000 },
  ]);
  const fromFile = runProject({ ...oneBarLess, priority: 'optimal' });
  const fromOption = runProject({ ...oneBarLess, priority: 'long' }, ['--priority', 'optimal']);
  for (const r of [fromFile, fromOption]) {
    assert.equal(r.code, 0);
    assert.equal(r.json.plan.totalBars, 8);
    assert.deepEqual(r.json.plan.quality, [
      { code: 'A', used: 48000000, bound: 48000000, proven: true, bought: 48000000, boughtBound: 48000000, onHand: 0, startUsed: 54000000 },
    ]);
  }
  assert.equal(runProject({ ...oneBarLess, priority: 'optimal' }, ['--priority', 'best']).json.plan.totalBars, 9);
});

// Sixty pieces of 250 to 490 mm that fill twenty 1 m bars three at a time:
// the greedy plan takes 24 bars, and a search of one step cannot find the
// twenty.
const triplets = {
  stock: '1000',
  kerf: '0',
  stocks: [],
  priority: 'optimal',
  rows: [
    454, 454, 262, 262, 262, 262, 284, 284, 485, 485, 253, 253, 458, 458, 251, 251, 291, 388, 259, 259,
    353, 435, 264, 264, 264, 301, 486, 250, 403, 304, 293, 420, 311, 269, 269, 269, 484, 263, 273, 474,
    474, 385, 319, 296, 478, 266, 256, 490, 483, 252, 265, 424, 305, 271, 386, 280, 334, 258, 257, 257,
  ].map((L, i) => ['B', `D${i + 1}`, '', String(L), '1', '90', '90']),
};

test('--steps sets the search budget of each code', () => {
  const starved = runProject(triplets, ['--steps', '1']);
  assert.equal(starved.code, 0);
  assert.equal(starved.json.plan.totalBars, 24);
  assert.equal(starved.json.plan.quality[0].proven, false);
  const ample = runProject(triplets, ['--steps', '10000000000']);
  assert.equal(ample.json.plan.totalBars, 20);
  assert.deepEqual(ample.json.plan.quality[0], {
    code: 'B',
    used: 20000000,
    bound: 20000000,
    proven: true,
    bought: 20000000,
    boughtBound: 20000000,
    onHand: 0,
    startUsed: 24000000,
  });
  for (const args of [['--steps', '0'], ['--steps', '-5'], ['--steps', '1e9'], ['--steps', ''], ['--steps']]) {
    const r = run([...args, 'examples/sample.json']);
    assert.equal(r.code, 2, args.join(' '));
    assert.match(r.err, /usage/);
  }
});

// 200 pieces of a fifth to a third of a 100 m bar, whose relaxation outgrows
// its own steps and then takes a third of the search's: the dives that find
// the packing of the bound need all of the search's steps after it.
test('"optimal" keeps the search its steps when the relaxation took more than its own', () => {
  const r = runProject(families(5)['wide bars'][9]);
  assert.equal(r.code, 0);
  assert.equal(r.json.plan.totalBars, 55);
  assert.equal(r.json.plan.quality[0].proven, true);
});

// 201 pieces cut from bars of 10,000 in threes beside fifteen on the prism's
// edges: every bar must be full, and dives that fix one bar per relaxation
// end a bar over on these two; those that fix the nearly whole cuts with it
// find the packing.
test('"optimal" packs every bar full where the bound leaves no remnant and bars hold three', () => {
  const ai = families(25).AI;
  for (const i of [7, 17]) {
    const r = runProject(ai[i]);
    assert.equal(r.code, 0);
    assert.equal(r.json.plan.totalBars, ai[i].optimum, `job ${i}`);
    assert.equal(r.json.plan.quality[0].proven, true, `job ${i}`);
  }
});

// Random codes of 160 to 200 pieces on bars of 1,000 that dives one bar at
// a time leave a bar over, their bound the optimum (by HiGHS): eager dives
// afterwards find the packing of two, branching on pairs of pieces from
// their parents' bases that of the third.
test('"optimal" packs a hard random code of one length at its bound', () => {
  const hard = families(1)['Hard28-like'];
  for (const i of [20, 26, 2]) {
    const r = runProject(hard[i]);
    assert.equal(r.code, 0);
    assert.equal(r.json.plan.totalBars, hard[i].optimum, `job ${i}`);
    assert.equal(r.json.plan.quality[0].proven, true, `job ${i}`);
  }
});

// The sample under "optimal" buys 52 bars of 6000 mm for 15.5 m less
// material; "stock" cuts only bars on hand, 9.5 m less than "best".
test('"stock" from the project file or from --priority, with the purchase per code', () => {
  const optimal = runProject(project({ priority: 'optimal' })).json.plan.quality;
  assert.deepEqual(optimal, [
    { code: 'T64 F 01', used: 707000000, bound: 707000000, proven: true, bought: 312000000, boughtBound: 0, onHand: 885000000, startUsed: 722500000 },
  ]);
  const fromFile = runProject(project({ priority: 'stock' }));
  const fromOption = runProject(project({ priority: 'optimal' }), ['--priority', 'stock']);
  for (const r of [fromFile, fromOption]) {
    assert.equal(r.code, 0);
    assert.equal(r.json.plan.totalBars, 126);
    assert.ok(r.json.plan.orders.every((o) => o.purchase === 0));
    assert.deepEqual(r.json.plan.quality, [
      { code: 'T64 F 01', used: 713000000, bound: 713000000, proven: true, bought: 0, boughtBound: 0, onHand: 885000000, startUsed: 722500000 },
    ]);
  }
  assert.deepEqual(fromOption.json, fromFile.json);
});

test('--priority takes only the names of the strategies', () => {
  for (const args of [['--priority', 'fit'], ['--priority', ''], ['--priority']]) {
    const r = run([...args, 'examples/sample.json']);
    assert.equal(r.code, 2, args.join(' '));
    assert.match(r.err, /usage/);
  }
});

test('the minimum offcut length, from the project file or --offcut, adds the list of kept remnants', () => {
  const listed = (r) => r.json.plan.offcuts.map((o) => [o.code, o.L, o.n]);
  // The sample's remnants: 464 mm on 18 bars of two lengths, 440 mm on one, 5,488 mm on one.
  const atRemnant = runProject(project({ offcut: '440' }));
  assert.equal(atRemnant.code, 0);
  assert.deepEqual(Object.keys(atRemnant.json.plan).at(-1), 'offcuts');
  assert.deepEqual(listed(atRemnant), [['T64 F 01', 440000, 1], ['T64 F 01', 464000, 18], ['T64 F 01', 5488000, 1]]);
  assert.deepEqual(listed(runProject(project({ offcut: 440.001 }))), [['T64 F 01', 464000, 18], ['T64 F 01', 5488000, 1]]);
  assert.deepEqual(listed(runProject(project({ offcut: '440' }), ['--offcut', '1000'])), [['T64 F 01', 5488000, 1]]);
  assert.deepEqual(listed(runProject(project({ offcut: '6000' }))), []);

  const off = run(['examples/sample.json']).out;
  for (const args of [['--offcut', '0'], ['--offcut', '']]) assert.equal(run([...args, 'examples/sample.json']).out, off);
  assert.equal(runProject(project({ offcut: '' })).out, off);
  assert.equal(runProject(project({ offcut: null })).out, off);
});

test('the saw\'s terms, from the project file or the flags, trim every bar and keep the grip', () => {
  const plain = run(['examples/sample.json']);
  for (const given of [project({ trimFront: '', trimEnd: '0', grip: null }), project({})])
    assert.equal(runProject(given).out, plain.out);
  const fromFile = runProject(project({ trimFront: '10', trimEnd: '10', grip: '200' }));
  const fromFlags = run(['--trim-front', '10', '--trim-end', '10', '--grip', '200', 'examples/sample.json']);
  assert.equal(fromFile.code, 0);
  assert.equal(fromFlags.out, fromFile.out);
  const { plan } = fromFile.json;
  assert.deepEqual([plan.trimFront, plan.trimEnd, plan.grip], [10000, 10000, 200000]);
  assert.deepEqual(Object.keys(plan.patterns[0]).slice(-2), ['kerf', 'trims']);
  for (const p of plan.patterns) {
    assert.equal(p.net + p.kerf + p.trims + p.rem, p.S);
    assert.ok(p.rem + plan.trimEnd >= plan.grip);
  }
  for (const o of plan.orders) assert.equal(o.net + o.cut + o.trims + o.rem, o.bars * o.S);
  for (const [args, text] of [[['--grip', '-5'], 125], [['--trim-front', '3000', '--trim-end', '2994'], 126]]) {
    const r = run([...args, 'examples/sample.json']);
    assert.equal(r.code, 1, args.join(' '));
    assert.equal(r.json.text, text);
  }
});

test('a bad minimum offcut length is refused with text 114', () => {
  for (const [changes, args] of [[{ offcut: '-1' }, []], [{}, ['--offcut', 'abc']], [{}, ['--offcut', '1e300']]]) {
    const r = runProject(project(changes), args);
    assert.equal(r.code, 1, JSON.stringify([changes, args]));
    assert.deepEqual(r.json, { ok: false, text: 114, detail: '' });
  }
  const r = run(['--offcut']);
  assert.equal(r.code, 2);
  assert.match(r.err, /usage.*--offcut MM/);
});

test('buyable lengths with prices put the price on the orders that buy and the cost in the quality', () => {
  // Numbers as numbers, and the code as typed: the page's rows may hold either.
  const r = runProject(project({ stocks: [], priority: 'short', buy: [['t64 f 01', 7000, 10, 'm']] }));
  assert.equal(r.code, 0, r.err);
  assert.deepEqual(r.json.plan.orders, [
    { code: 'T64 F 01', S: 7000000, bars: 102, inventory: 0, purchase: 102, net: 683000000, cut: 3600000, rem: 27400000, price: 70000 },
  ]);
  assert.deepEqual(r.json.plan.quality, [
    { code: 'T64 F 01', used: 714000000, bound: 700000000, proven: false, bought: 714000000, boughtBound: 700000000, onHand: 0, startUsed: 714000000, cost: 7140000, costBound: 7000000 },
  ]);
  assert.equal(Object.keys(r.json.plan.orders[0]).at(-1), 'price');
  assert.deepEqual(Object.keys(r.json.plan.quality[0]).slice(-2), ['cost', 'costBound']);
  // Bars on hand only: no order carries a price, and nothing is bought.
  const onHand = runProject(project({ buy: [['', '6000', '12', 'bar']] }));
  assert.ok(onHand.json.plan.orders.every((o) => o.purchase === 0 && !('price' in o)));
  assert.deepEqual([onHand.json.plan.quality[0].cost, onHand.json.plan.quality[0].costBound], [0, 0]);
  // Rows only for another code: the default length, costing its length.
  const other = runProject(project({ priority: 'optimal', buy: [['B', '7000', '12', 'bar']] })).json.plan;
  assert.ok(other.orders.every((o) => !('price' in o) && (o.purchase === 0 || o.S === 6000000)));
  assert.deepEqual([other.quality[0].cost, other.quality[0].costBound], [other.quality[0].bought, other.quality[0].boughtBound]);
});

test('a bad buyable length row fails with its text and row number, and an empty table changes nothing', () => {
  const cases = [
    [[['A', '6000', '', ''], [], ['A', 'x', '', '']], 136, '3'],
    [[['A', '6000', '10', 'kg']], 136, '1'],
    [[['A', '6000', '', 'm']], 136, '1'],
    [[['A', '6000', '10', 'm'], ['A', '6500', '', '']], 137, '2'],
  ];
  for (const [buy, text, detail] of cases) {
    const r = runProject(project({ buy }));
    assert.equal(r.code, 1, JSON.stringify(buy));
    assert.deepEqual(r.json, { ok: false, text, detail }, JSON.stringify(buy));
  }
  const plain = run(['examples/sample.json']).out;
  for (const buy of [[], [['', '', '', '']], 'no list', null]) assert.equal(runProject(project({ buy })).out, plain, JSON.stringify(buy));
});

// The sample bought afresh: 6000 mm at 10 per metre (60 a bar, 10 a thousand
// millimetres) or 6500 mm at 66 a bar (about 10.15): "stock" proves its
// purchase the cheapest, and the least material at it.
test('the sample with nothing on hand and two priced lengths: "stock" proves the cheapest purchase', () => {
  const buy = [['T64 F 01', '6000', '10', 'm'], ['T64 F 01', '6500', '66', 'bar']];
  const r = runProject(project({ stocks: [], priority: 'stock', buy }));
  assert.equal(r.code, 0, r.err);
  const { orders, quality } = r.json.plan;
  assert.deepEqual(orders.map((o) => [o.S, o.inventory, o.purchase, o.price]), [[6000000, 0, 116, 60000], [6500000, 0, 2, 66000]]);
  const [q] = quality;
  assert.equal(q.proven, true);
  assert.deepEqual([q.cost, q.costBound], [7092000, 7092000]);
  assert.equal(q.cost, orders.reduce((sum, o) => sum + o.purchase * o.price, 0));
  assert.deepEqual([q.used, q.bound, q.bought], [709000000, 709000000, 709000000]);
});
