// The engine's WebAssembly module on generated jobs, under every strategy:
// each plan keeps what every plan keeps (demand met, stock kept, bars that
// add up, quality figures that are the records' own and bounds below them),
// and is the native qz-plan's plan, field for field. A greedy plan whose
// bounding packs the code better says that it may improve. With buyable
// lengths listed, a plan buys only those (the default where a code has
// none), at their prices, and its cost is what its orders add up to.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as engine from '../engine.js';
import { T } from '../texts.js';
import { mayImprove, qualityText } from '../quality.js';
import { random } from '../../bench/inputs.mjs';
import { runProject as runNative } from '../../engine/tests/qzplan.mjs';

before(() => {
  engine.init(readFileSync(process.env.QZ_WASM ?? join(process.env.QZ_BUILD ?? 'build', 'wasm/engine.wasm')));
  engine.setMessages(T);
});

const strategies = ['best', 'short', 'long', 'optimal', 'stock'];

// Pieces of a twentieth to half a bar cut from whole bars, the codes that
// are filled before their relaxation; or lengths at random of a chosen span.
function code(name, pick, bar, kerf) {
  const pieces = new Map();
  if (pick(0, 1)) {
    for (let b = pick(8, 30); b > 0; b--)
      for (let room = bar; room > 0; ) {
        let L = pick(bar / 20, bar / 2);
        if (room - L - kerf < bar / 20 + kerf) L = room - kerf;
        pieces.set(L, (pieces.get(L) ?? 0) + 1);
        room -= L + kerf;
      }
  } else {
    const shortest = Math.floor(bar / pick(4, 30));
    const longest = Math.floor(bar / pick(1, 3)) - 10;
    for (let i = pick(1, 150); i > 0; i--) {
      const L = pick(shortest, longest);
      pieces.set(L, (pieces.get(L) ?? 0) + pick(1, 6));
    }
  }
  return [...pieces].map(([L, n], i) => [name, `D${i + 1}`, 'X', String(L), String(n)]);
}

// Buyable length rows for codes P0, P1... and '' (every code): each group
// now and then, priced per bar, per metre or not at all, the default length
// beside a shorter or longer one or two, so that every piece is cut.
function buyRows(pick, bar, codes) {
  const rows = [];
  for (let c = -1; c < codes; c++) {
    const kind = pick(0, 3); // none, per bar, per metre, no price
    if (kind === 0) continue;
    const lengths = new Set([bar]);
    for (let extra = pick(0, 2); extra > 0; extra--) lengths.add(bar + pick(-20, 20) * 100);
    for (const S of lengths) {
      const price = kind === 1 ? `${pick(200, 1200)},${pick(0, 9)}` : kind === 2 ? `${pick(5, 20)},${pick(0, 999)}` : '';
      rows.push([c < 0 ? '' : `p${c}`, String(S), price, ['', 'bar', 'm', ''][kind]]);
    }
  }
  return rows;
}

// With the saw's terms, trims of up to 20 mm and a grip of up to 500 mm,
// the pieces are sized to what a bar holds between them.
function job(seed, withSaw = false, withBuy = false) {
  const next = random(seed);
  const pick = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const bar = pick(40, 70) * 100;
  const kerf = pick(0, 2) ? pick(0, 6) : 0;
  const saw = withSaw ? { trimFront: pick(0, 20), trimEnd: pick(0, 2) ? pick(1, 20) : 0, grip: pick(0, 3) ? pick(50, 500) : 0 } : {};
  const room = bar - (saw.trimFront ?? 0) - (saw.trimEnd > 0 ? Math.max(saw.trimEnd, saw.grip) : 0);
  const rows = [];
  const stocks = [];
  for (let c = 0, codes = pick(1, 2); c < codes; c++) {
    rows.push(...code(`P${c}`, pick, withSaw ? room - (saw.trimEnd > 0 ? 0 : saw.grip) : bar, kerf));
    for (let s = pick(0, 3); s > 0; s--) stocks.push([`P${c}`, String(pick(0, 1) ? bar : pick(30, 75) * 100), String(pick(0, 12))]);
  }
  const texts = Object.fromEntries(Object.entries(saw).map(([key, mm]) => [key, String(mm)]));
  const buy = withBuy ? { buy: buyRows(pick, bar, new Set(rows.map((r) => r[0])).size) } : {};
  return { stock: String(bar), kerf: String(kerf), stocks, offcut: pick(0, 1) ? String(pick(3, 15) * 100) : '', ...texts, rows, ...buy };
}

function run(project, priority) {
  const { settings, stockMap } = engine.jobInput({ ...project, stockRows: project.stocks, buyRows: project.buy });
  return { ...settings, plan: engine.optimize(project.rows, settings, stockMap, priority) };
}

// Each fault of a plan, as a sentence.
function faults(project, { S, K, trimFront, trimEnd, grip, buy, plan }, priority) {
  const found = [];
  const listed = (code, length) => (buy?.get(code) ?? buy?.get('') ?? [{ S, price: undefined }]).find((b) => b.S === length);
  const on = trimFront > 0 || trimEnd > 0 || grip > 0;
  const trims = trimFront + trimEnd;
  const carried = (value, set) => (on ? value === set : value === undefined);
  if (!carried(plan.trimFront, trimFront) || !carried(plan.trimEnd, trimEnd) || !carried(plan.grip, grip)) found.push('the plan does not carry the saw\'s terms');
  const demand = new Map();
  for (const [c, , , L, n] of project.rows) demand.set(`${c} ${engine.scale(L)}`, (demand.get(`${c} ${engine.scale(L)}`) ?? 0) + Number(n));
  const onHand = new Map();
  for (const [c, L, n] of project.stocks) onHand.set(`${c} ${engine.scale(L)}`, (onHand.get(`${c} ${engine.scale(L)}`) ?? 0) + Number(n));
  const cut = new Map();
  const taken = new Map();
  const figures = new Map();
  for (const p of plan.patterns) {
    const net = p.parts.reduce((sum, t) => sum + t.L * t.n, 0);
    const pieces = p.parts.reduce((sum, t) => sum + t.n, 0);
    if (p.net !== net || p.kerf !== K * pieces || p.net + p.kerf + (p.trims ?? 0) + p.rem !== p.S || p.rem < 0 || !carried(p.trims, trims)) found.push(`${p.code}: a pattern does not add up`);
    const behind = p.rem + trimEnd;
    if (behind !== 0 && behind < grip) found.push(`${p.code}: a bar leaves less than the grip behind its last piece`);
    for (const t of p.parts) cut.set(`${p.code} ${t.L}`, (cut.get(`${p.code} ${t.L}`) ?? 0) + t.n * p.count);
    const f = figures.get(p.code) ?? { used: 0, bought: 0 };
    f.used += p.S * p.count;
    if (p.source === 'purchase') {
      f.bought += p.S * p.count;
      if (!listed(p.code, p.S)) found.push(`${p.code}: buys a length its code does not list`);
    } else taken.set(`${p.code} ${p.S}`, (taken.get(`${p.code} ${p.S}`) ?? 0) + p.count);
    figures.set(p.code, f);
  }
  const sorted = (m) => JSON.stringify([...m].sort());
  if (sorted(cut) !== sorted(demand)) found.push('the pieces cut are not the pieces asked for');
  for (const [key, n] of taken) if (n > (onHand.get(key) ?? 0)) found.push(`${key}: more bars than on hand`);
  for (const o of plan.orders) {
    const price = o.purchase > 0 ? listed(o.code, o.S)?.price : undefined;
    if (o.price !== price) found.push(`${o.code}: an order's price is not that of the bars it buys`);
    const f = figures.get(o.code);
    if (f) f.cost = (f.cost ?? 0) + o.purchase * (o.price ?? o.S);
  }
  for (const q of plan.quality) {
    const f = figures.get(q.code);
    const costed = buy !== undefined;
    if (('cost' in q) !== costed || ('costBound' in q) !== costed) found.push(`${q.code}: a cost shown without buyable lengths, or none with them`);
    if (costed && (q.cost !== f.cost || q.costBound > q.cost)) found.push(`${q.code}: the cost is not its orders', or its bound above it`);
    if (q.used !== f.used || q.bought !== f.bought) found.push(`${q.code}: used or bought is not the records'`);
    if (q.bound > q.used || q.boughtBound > q.bought) found.push(`${q.code}: a bound above the plan's own figure`);
    const purchaseMet = costed ? q.cost === q.costBound : q.bought === q.boughtBound;
    const met = q.used === q.bound && (priority !== 'stock' || purchaseMet);
    if (q.proven && !met) found.push(`${q.code}: proven, yet its bounds are not met`);
  }
  if (plan.quality.length !== figures.size) found.push('not one quality record per code');
  return found;
}

// The wasm plan of the project under every strategy, each checked for faults
// and against qz-plan's.
function everyStrategy(project, name) {
  return strategies.map((priority) => {
    const wasm = run(project, priority);
    assert.deepEqual(faults(project, wasm, priority), [], `${name}, ${priority}`);
    const native = runNative({ ...project, priority });
    assert.equal(native.code, 0, native.err);
    assert.deepEqual(JSON.parse(JSON.stringify(wasm.plan)), native.json.plan, `${name}, ${priority}: native and wasm`);
    return wasm.plan;
  });
}

test('every strategy keeps every plan property on generated jobs, natively as in wasm', () => {
  for (let seed = 1; seed <= 24; seed++) {
    const project = job(seed * 7919);
    const least = new Map();
    const highest = new Map();
    for (const plan of everyStrategy(project, `job ${seed}`))
      for (const q of plan.quality) {
        least.set(q.code, Math.min(least.get(q.code) ?? Infinity, q.used));
        highest.set(q.code, Math.max(highest.get(q.code) ?? 0, q.bound));
      }
    // Where nothing is on hand every bound bounds every packing of the code.
    for (const [c, bound] of highest)
      if (!project.stocks.some(([s, , n]) => s === c && Number(n) > 0)) assert.ok(bound <= least.get(c), `job ${seed}, ${c}`);
  }
});

test('under the saw\'s terms every strategy keeps every plan property, natively as in wasm', () => {
  for (let seed = 1; seed <= 16; seed++) everyStrategy(job(seed * 104729, true), `job ${seed}`);
});

test('with buyable lengths every strategy keeps every plan property, natively as in wasm', () => {
  for (let seed = 1; seed <= 16; seed++) {
    const plans = everyStrategy(job(seed * 15485863, seed % 2 === 0, true), `job ${seed}`);
    const best = plans[strategies.indexOf('best')];
    const stock = plans[strategies.indexOf('stock')];
    for (const q of stock.quality) {
      if (!('cost' in q)) continue;
      assert.ok(q.cost <= best.quality.find((b) => b.code === q.code).cost, `job ${seed}, ${q.code}: "stock" costs more than "best"`);
      const least = Math.min(...plans.map((p) => p.quality.find((b) => b.code === q.code).cost));
      for (const p of plans) assert.ok(p.quality.find((b) => b.code === q.code).costBound <= least, `job ${seed}, ${q.code}: a cost bound above a plan's cost`);
    }
  }
});

test('a greedy plan a bar over the packing its bounding found says so and offers the search', () => {
  // Pieces of 300 to 3000 mm cut from 6000 mm bars, nine bars on hand.
  const next = random(256);
  const pick = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const pieces = new Map();
  for (let b = 0; b < 40; b++)
    for (let room = 6000; room > 0; ) {
      let L = pick(300, 3000);
      if (room - L < 300) L = room;
      pieces.set(L, (pieces.get(L) ?? 0) + 1);
      room -= L;
    }
  const rows = [...pieces].map(([L, n], i) => ['A', `D${i + 1}`, 'X', String(L), String(n)]);
  const project = { stock: '6000', kerf: '0', stocks: [['A', '6000', '9']], offcut: '', rows };
  const optimal = run(project, 'optimal').plan.quality[0];
  assert.equal(optimal.used, 40 * 6000 * 1000);
  assert.ok(optimal.proven);
  for (const priority of ['best', 'short', 'long']) {
    const result = run(project, priority);
    assert.deepEqual(faults(project, result, priority), []);
    const q = result.plan.quality[0];
    assert.ok(q.used > optimal.used, `${priority} is a bar over`);
    assert.ok(!q.proven);
    assert.ok(mayImprove(result.plan));
    assert.notEqual(qualityText(result.plan, priority).split(' · ')[0], T(88));
  }
});
