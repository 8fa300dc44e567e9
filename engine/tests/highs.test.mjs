// The engine against an independent solver: on small generated instances
// every cutting pattern is listed and HiGHS solves the full pattern model.
// The bound of every plan must be HiGHS's LP optimum rounded up to the least
// total of whole bars (within the bars on hand, at most one bar per piece of
// each length, bought bars at will) at or above it, and the plan of
// "optimal" must cut exactly the material of HiGHS's integer optimum. With
// bars on hand free and bought bars at their length, the purchase bound of
// every plan must be HiGHS's LP optimum rounded up to whole bought bars, and
// the plan of "stock" must buy exactly HiGHS's least purchase and, at that
// purchase, cut exactly its least material. With buyable lengths at
// prices, the same holds of the purchase's cost: the cost bound is the LP
// optimum rounded up to a cost whole bars bought reach ("stock"'s, raised
// past the purchases no packing makes, lies between that and the least
// cost), "stock" costs HiGHS's least and at it cuts its least material, and
// "optimal" costs the least at the least material.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import loadHighs from 'highs';
import * as engine from '../../page/engine.js';
import { random } from '../../bench/inputs.mjs';
import { augmented, gadget } from '../../bench/families.mjs';

let highs;

before(async () => {
  await engine.init(readFileSync(process.env.QZ_WASM ?? 'build/wasm/engine.wasm'));
  highs = await loadHighs();
});

// In whole millimetres: pieces {L, n}, kerf, the default length and stock {S, n}.
function instance(seed) {
  const next = random(seed);
  const pick = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const pieces = [];
  const lengths = new Set();
  for (let i = 0, n = pick(2, 5); i < n; i++) lengths.add(pick(30, 250) * 10 + pick(0, 9));
  for (const L of lengths) pieces.push({ L, n: pick(1, 8) });
  const stock = [];
  for (let i = 0, n = pick(0, 2); i < n; i++) stock.push({ S: pick(20, 70) * 100, n: pick(0, 4) });
  return { pieces, K: pick(0, 6), D: pick(30, 60) * 100, stock };
}

// The bar lengths a packing may cut: the buyable ones (the default where
// none are listed) at will, stock lengths with bars on hand; only those that
// hold some piece; at most one bar per piece.
function barLengths(inst) {
  const { pieces, K, stock } = inst;
  const smallest = Math.min(...pieces.map((p) => p.L + K));
  const total = pieces.reduce((sum, p) => sum + p.n, 0);
  const byLength = new Map(buyable(inst).map(({ S }) => [S, Infinity]));
  for (const { S, n } of stock) if (n > 0 && byLength.get(S) !== Infinity) byLength.set(S, (byLength.get(S) ?? 0) + n);
  return [...byLength]
    .filter(([S]) => S >= smallest)
    .map(([S, limit]) => ({ S, limit: Math.min(limit, total) }));
}

// The cuts a bar of length S takes under the saw's terms of inst (in mm,
// none where absent): loads within the room between the trims, less what
// the grip keeps beyond an end trim, and none that leaves behind the last
// piece less than the grip.
// The lengths bought, each with what a bar costs: its price, or its length
// where the instance lists none.
function buyable(inst) {
  return inst.buy ?? [{ S: inst.D, price: inst.D }];
}

function cutsOf(inst, costs, demand, S) {
  const { front = 0, end = 0, grip = 0 } = inst.saw ?? {};
  const room = S - front - (end > 0 ? Math.max(end, grip) : 0);
  const band = end > 0 ? 0 : grip;
  const load = (a) => a.reduce((sum, n, i) => sum + n * costs[i], 0);
  return patternsOf(costs, demand, Math.max(room, 0)).filter((a) => load(a) === room || load(a) <= room - band);
}

function patternsOf(costs, demand, S) {
  const out = [];
  const count = new Array(costs.length).fill(0);
  (function go(i, room) {
    if (i === costs.length) {
      if (count.some((c) => c > 0)) out.push([...count]);
      return;
    }
    for (let c = 0; c <= demand[i] && c * costs[i] <= room; c++) {
      count[i] = c;
      go(i + 1, room - c * costs[i]);
    }
    count[i] = 0;
  })(0, S);
  return out;
}

function model(inst, integer) {
  const costs = inst.pieces.map((p) => p.L + inst.K);
  const demand = inst.pieces.map((p) => p.n);
  const lengths = barLengths(inst);
  const columns = [];
  lengths.forEach(({ S }, j) => {
    for (const a of cutsOf(inst, costs, demand, S)) columns.push({ name: `x${columns.length}`, j, S, a });
  });
  const rows = demand.map((d, i) => {
    const terms = columns.filter((c) => c.a[i] > 0).map((c) => `${c.a[i]} ${c.name}`);
    return ` d${i}: ${terms.join(' + ')} >= ${d}`;
  });
  lengths.forEach(({ limit }, j) => {
    if (limit === Infinity) return;
    const terms = columns.filter((c) => c.j === j).map((c) => c.name);
    if (terms.length) rows.push(` s${j}: ${terms.join(' + ')} <= ${limit}`);
  });
  const objective = columns.map((c) => `${c.S} ${c.name}`).join(' + ');
  const text = ['Minimize', ` obj: ${objective}`, 'Subject To', ...rows, 'Bounds', ...columns.map((c) => ` ${c.name} >= 0`)];
  if (integer) text.push('General', ` ${columns.map((c) => c.name).join(' ')}`);
  text.push('End');
  return highs.solve(text.join('\n'));
}

// The least total of whole bars at or above v (millimetres).
function roundUp(inst, v) {
  let best = Infinity;
  const lengths = barLengths(inst);
  (function go(j, total) {
    if (total >= v - 1e-6) {
      best = Math.min(best, total);
      return;
    }
    if (j === lengths.length) return;
    const { S, limit } = lengths[j];
    for (let k = 0; k <= limit && total + (k - 1) * S < v; k++) go(j + 1, total + k * S);
  })(0, 0);
  return best;
}

function plan(inst, priority) {
  const buy = inst.buy && { buy: engine.buySettings(inst.K * 1000, inst.buyRows) };
  const rows = inst.pieces.map((p, i) => ['A', `P${i}`, 'X', String(p.L), String(p.n)]);
  const stockMap = new Map(inst.stock.length ? [['A', inst.stock.map(({ S, n }) => ({ S: S * 1000, n }))]] : []);
  try {
    const { front = 0, end = 0, grip = 0 } = inst.saw ?? {};
    const saw = { trimFront: front * 1000, trimEnd: end * 1000, grip: grip * 1000 };
    return engine.optimize(rows, { S: inst.D * 1000, K: inst.K * 1000, ...saw, ...buy }, stockMap, priority);
  } catch (e) {
    if (e.text === undefined) throw e;
    return null;
  }
}

test('bounds and optimal plans agree with HiGHS on the full pattern model', () => {
  let compared = 0;
  for (let seed = 1; seed <= 120; seed++) {
    const inst = instance(seed);
    const best = plan(inst, 'best');
    if (!best) continue; // no packing: a piece fits no bar left
    const lp = model(inst, false);
    const ip = model(inst, true);
    assert.equal(lp.Status, 'Optimal', `seed ${seed}`);
    assert.equal(ip.Status, 'Optimal', `seed ${seed}`);
    const optimal = plan(inst, 'optimal');
    const expectedBound = roundUp(inst, lp.ObjectiveValue) * 1000;
    const least = Math.round(ip.ObjectiveValue) * 1000;
    assert.equal(best.quality[0].bound, Math.min(expectedBound, best.quality[0].used), `seed ${seed}: bound of "best"`);
    assert.equal(optimal.quality[0].used, least, `seed ${seed}: material of "optimal"`);
    assert.ok(optimal.quality[0].bound >= expectedBound && optimal.quality[0].bound <= least, `seed ${seed}`);
    compared++;
  }
  assert.ok(compared >= 100, `only ${compared} instances compared`);
});

// The pattern model of the purchase: bars on hand of every length, the
// default's too, at no cost and within their count; bought bars of the
// buyable lengths at their price (the default at its length where none are
// listed). Minimises the purchase, or with boughtAtMost the material of the
// packings that buy no more.
function purchaseModel(inst, integer, boughtAtMost, materialAtMost) {
  const costs = inst.pieces.map((p) => p.L + inst.K);
  const demand = inst.pieces.map((p) => p.n);
  const smallest = Math.min(...costs);
  const total = demand.reduce((sum, n) => sum + n, 0);
  const onHand = new Map();
  for (const { S, n } of inst.stock) if (n > 0) onHand.set(S, (onHand.get(S) ?? 0) + n);
  const lengths = [...onHand].map(([S, n]) => ({ S, limit: Math.min(n, total), bought: false }));
  for (const { S, price } of buyable(inst)) lengths.push({ S, limit: Infinity, bought: true, price });
  const columns = [];
  lengths.forEach(({ S, bought, price }, j) => {
    if (S < smallest) return;
    for (const a of cutsOf(inst, costs, demand, S)) columns.push({ name: `x${columns.length}`, j, S, a, bought, price });
  });
  const rows = demand.map((d, i) => {
    const terms = columns.filter((c) => c.a[i] > 0).map((c) => `${c.a[i]} ${c.name}`);
    return ` d${i}: ${terms.join(' + ')} >= ${d}`;
  });
  lengths.forEach(({ limit }, j) => {
    const terms = columns.filter((c) => c.j === j).map((c) => c.name);
    if (limit !== Infinity && terms.length) rows.push(` s${j}: ${terms.join(' + ')} <= ${limit}`);
  });
  const bought = columns.filter((c) => c.bought).map((c) => `${c.price} ${c.name}`);
  if (boughtAtMost !== undefined && bought.length) rows.push(` b: ${bought.join(' + ')} <= ${boughtAtMost}`);
  if (materialAtMost !== undefined) rows.push(` m: ${columns.map((c) => `${c.S} ${c.name}`).join(' + ')} <= ${materialAtMost}`);
  const objective = boughtAtMost === undefined ? bought : columns.map((c) => `${c.S} ${c.name}`);
  const text = ['Minimize', ` obj: ${objective.join(' + ') || '0 x0'}`, 'Subject To', ...rows, 'Bounds', ...columns.map((c) => ` ${c.name} >= 0`)];
  if (integer) text.push('General', ` ${columns.map((c) => c.name).join(' ')}`);
  text.push('End');
  return highs.solve(text.join('\n'));
}

// HiGHS's relaxation of the purchase, its least purchase, and the least
// material at that purchase.
function purchaseOptima(inst, seed) {
  const lp = purchaseModel(inst, false);
  const ip = purchaseModel(inst, true);
  assert.equal(lp.Status, 'Optimal', `seed ${seed}`);
  assert.equal(ip.Status, 'Optimal', `seed ${seed}`);
  const least = Math.round(ip.ObjectiveValue);
  const at = purchaseModel(inst, true, least);
  assert.equal(at.Status, 'Optimal', `seed ${seed}`);
  return { lp, least, materialAt: Math.round(at.ObjectiveValue) };
}

test('purchase bounds and "stock" plans agree with HiGHS on the full pattern model', () => {
  let compared = 0;
  for (let seed = 1; seed <= 150; seed++) {
    const inst = instance(seed);
    if (!inst.stock.some((s) => s.n > 0)) continue;
    const best = plan(inst, 'best');
    if (!best) continue;
    const { lp, least: leastBought, materialAt } = purchaseOptima(inst, seed);
    const expectedBound = Math.max(0, Math.ceil(lp.ObjectiveValue / inst.D - 1e-9)) * inst.D * 1000;
    for (const priority of ['best', 'short', 'optimal']) {
      const q = plan(inst, priority).quality[0];
      assert.equal(q.boughtBound, Math.min(expectedBound, q.bought), `seed ${seed}: purchase bound of "${priority}"`);
    }
    const stock = plan(inst, 'stock').quality[0];
    assert.equal(stock.bought, leastBought * 1000, `seed ${seed}: bought by "stock"`);
    assert.equal(stock.used, materialAt * 1000, `seed ${seed}: material of "stock"`);
    assert.ok(stock.boughtBound <= stock.bought && stock.bound <= stock.used, `seed ${seed}`);
    compared++;
  }
  assert.ok(compared >= 60, `only ${compared} instances compared`);
});

// The benchmark's pieces cut from the Petersen graph, alone: their bars hold
// perfect matchings at most, so the relaxation needs three bars, as their
// total does, and the optimum four, as no three matchings cover the graph.
// The engine proves the four from how the pieces group into full bars.
test('the Petersen gadget: HiGHS puts its relaxation a bar below the optimum the engine proves', () => {
  for (let seed = 1; seed <= 3; seed++) {
    const next = random(seed);
    const { S, lengths } = gadget((lo, hi) => lo + Math.floor(next() * (hi - lo + 1)));
    const inst = { pieces: lengths.map((L) => ({ L, n: 1 })), K: 0, D: S, stock: [] };
    const lp = model(inst, false);
    const ip = model(inst, true);
    assert.equal(lp.Status, 'Optimal', `seed ${seed}`);
    assert.equal(ip.Status, 'Optimal', `seed ${seed}`);
    assert.ok(Math.abs(lp.ObjectiveValue - 3 * S) < 1e-6 * S, `seed ${seed}: relaxation ${lp.ObjectiveValue / S} bars`);
    assert.equal(Math.round(ip.ObjectiveValue), 4 * S, `seed ${seed}`);
    const q = plan(inst, 'optimal').quality[0];
    assert.deepEqual([q.bound, q.used, q.proven], [4 * S * 1000, 4 * S * 1000, true], `seed ${seed}`);
  }
});

// The benchmark's augmented pieces, with a bar of triplets: every bar full
// is the relaxation's value; whole bars reach it with the prism's fifteen
// pieces, and need a bar more with the Petersen graph's.
test('the augmented pieces: HiGHS puts the optimum at the relaxation or a bar above, as built, and the engine proves it', () => {
  for (let seed = 1; seed <= 4; seed++) {
    const next = random(seed);
    const colourable = seed % 2 === 0;
    const { S, lengths, optimum } = augmented((lo, hi) => lo + Math.floor(next() * (hi - lo + 1)), 18, 10000, colourable);
    const counts = new Map();
    for (const L of lengths) counts.set(L, (counts.get(L) ?? 0) + 1);
    const inst = { pieces: [...counts].map(([L, n]) => ({ L, n })), K: 0, D: S, stock: [] };
    const lp = model(inst, false);
    const ip = model(inst, true);
    assert.ok(Math.abs(lp.ObjectiveValue - 4 * S) < 1e-6 * S, `seed ${seed}: relaxation ${lp.ObjectiveValue / S} bars`);
    assert.equal(Math.round(ip.ObjectiveValue), optimum * S, `seed ${seed}`);
    assert.equal(optimum, colourable ? 4 : 5);
    const q = plan(inst, 'optimal').quality[0];
    assert.deepEqual([q.bound, q.used, q.proven], [optimum * S * 1000, optimum * S * 1000, true], `seed ${seed}`);
  }
});

// Trims of up to 20 mm, a grip of up to 400 mm, the end trim now and then
// left out so that a piece may end a bar: "optimal" cuts HiGHS's least
// material, "stock" buys its least purchase and at it cuts its least
// material, and no bound passes the optimum. Without an end trim the grip
// refuses a band of loads below a bar's room, which the relaxation cannot
// price exactly: there the plans are checked against the optimum, not held
// to it, and a proof must be true.
test('under the saw\'s terms "optimal" and "stock" meet HiGHS\'s integer optimum', () => {
  let compared = 0;
  let exact = 0;
  for (let seed = 1; seed <= 80; seed++) {
    const next = random(seed * 31);
    const pick = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
    const inst = { ...instance(seed), saw: { front: pick(0, 20), end: pick(0, 1) ? pick(1, 20) : 0, grip: pick(0, 3) ? pick(20, 400) : 0 } };
    const best = plan(inst, 'best');
    if (!best) continue;
    const band = inst.saw.end === 0 && inst.saw.grip > 0;
    const meets = (actual, optimum, what) => {
      if (!band) assert.equal(actual.used, optimum, `seed ${seed}: ${what}`);
      assert.ok(actual.bound <= optimum && actual.used >= optimum, `seed ${seed}: ${what} bounds`);
      assert.ok(!actual.proven || actual.used === optimum, `seed ${seed}: ${what} proven`);
    };
    const ip = model(inst, true);
    assert.equal(ip.Status, 'Optimal', `seed ${seed}`);
    const least = Math.round(ip.ObjectiveValue) * 1000;
    meets(plan(inst, 'optimal').quality[0], least, 'material of "optimal"');
    assert.ok(best.quality[0].bound <= least, `seed ${seed}: bound of "best"`);
    if (inst.stock.some((s) => s.n > 0)) {
      const leastBought = Math.round(purchaseModel(inst, true).ObjectiveValue);
      const stock = plan(inst, 'stock').quality[0];
      assert.ok(stock.boughtBound <= leastBought * 1000 && stock.bought >= leastBought * 1000, `seed ${seed}: purchase of "stock"`);
      assert.ok(!stock.proven || stock.bought === leastBought * 1000, `seed ${seed}: "stock" proven`);
      if (!band) {
        assert.equal(stock.bought, leastBought * 1000, `seed ${seed}: bought by "stock"`);
        const leastAt = purchaseModel(inst, true, leastBought);
        assert.equal(stock.used, Math.round(leastAt.ObjectiveValue) * 1000, `seed ${seed}: material of "stock"`);
      }
    }
    compared++;
    if (!band) exact++;
  }
  assert.ok(compared >= 50 && exact >= 30, `only ${compared} instances compared, ${exact} exactly`);
});

// instance(seed) with two or three buyable lengths, all priced: per bar at
// random, or per metre (a rate of its own per length now and then, the
// rates in thousandths ending in 5 now and then, so that a bar's price
// lands on a half and is rounded up); the rows listed for the code or for
// every code, with bars on hand or none.
function pricedInstance(seed) {
  const next = random(seed * 7 + 3);
  const pick = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const inst = instance(seed);
  if (pick(0, 2) === 0) inst.stock = [];
  const perMetre = pick(0, 1) === 1;
  const code = pick(0, 1) ? 'A' : '';
  const rate = pick(80, 140) * 10 + pick(0, 1) * 5;
  const lengths = new Set();
  for (let i = 0, n = pick(2, 3); i < n; i++) lengths.add(pick(30, 70) * 100);
  inst.buy = [];
  inst.buyRows = [];
  for (const S of lengths) {
    const own = pick(0, 2) === 0 ? pick(80, 140) * 10 + pick(0, 1) * 5 : rate;
    const price = perMetre ? Math.floor((2 * own * S + 1000) / 2000) : pick(200, 900) * 100;
    inst.buy.push({ S, price });
    inst.buyRows.push([code, String(S), String((perMetre ? own : price) / 1000), perMetre ? 'm' : 'bar']);
  }
  return inst;
}

// The least cost that whole bars bought reach at or above v, within the
// engine's share of rounding noise.
function roundUpCost(inst, v) {
  const least = v * (1 - 1e-9);
  let best = Infinity;
  const prices = inst.buy.map((b) => b.price);
  (function go(j, total) {
    if (total >= least) best = Math.min(best, total);
    if (total >= least || j === prices.length) return;
    for (let k = 0; total + (k - 1) * prices[j] < least; k++) go(j + 1, total + k * prices[j]);
  })(0, 0);
  return best;
}

// Where nothing is on hand and every length costs in proportion to it, the
// material's bound bounds the cost as well, and may pass the relaxation's.
function costsApart(inst) {
  const [first, ...rest] = inst.buy;
  return inst.stock.some((s) => s.n > 0) || rest.some((b) => b.price * first.S !== first.price * b.S);
}

test('cost bounds and "stock" plans at prices agree with HiGHS on the full pattern model', () => {
  let compared = 0;
  let apart = 0;
  for (let seed = 1; seed <= 100; seed++) {
    const inst = pricedInstance(seed);
    assert.deepEqual([...engine.buySettings(inst.K * 1000, inst.buyRows).values()][0].map((b) => b.price), inst.buy.map((b) => b.price), `seed ${seed}: prices`);
    const best = plan(inst, 'best');
    if (!best) continue;
    const { lp, least: leastCost, materialAt } = purchaseOptima(inst, seed);
    const leastMaterial = model(inst, true);
    assert.equal(leastMaterial.Status, 'Optimal', `seed ${seed}`);
    const expectedBound = roundUpCost(inst, Math.max(lp.ObjectiveValue, 0));
    const plans = Object.fromEntries(['best', 'short', 'long', 'optimal', 'stock'].map((p) => [p, plan(inst, p)]));
    for (const [priority, { quality: [q] }] of Object.entries(plans)) {
      const what = `seed ${seed}: cost bound of "${priority}"`;
      // "stock" raises the bound past the purchases no packing can make.
      if (costsApart(inst) && priority !== 'stock') assert.equal(q.costBound, Math.min(expectedBound, q.cost), what);
      else assert.ok(q.costBound >= Math.min(expectedBound, q.cost) && q.costBound <= leastCost, what);
    }
    const stock = plans.stock.quality[0];
    assert.equal(stock.cost, leastCost, `seed ${seed}: cost of "stock"`);
    assert.equal(stock.used, materialAt * 1000, `seed ${seed}: material of "stock"`);
    assert.equal(stock.proven, stock.costBound === stock.cost && stock.bound === stock.used, `seed ${seed}: "stock" proven`);
    const optimal = plans.optimal.quality[0];
    assert.equal(optimal.used, Math.round(leastMaterial.ObjectiveValue) * 1000, `seed ${seed}: material of "optimal"`);
    const cheapestAt = purchaseModel(inst, true, undefined, Math.round(leastMaterial.ObjectiveValue));
    assert.equal(optimal.cost, Math.round(cheapestAt.ObjectiveValue), `seed ${seed}: cost of "optimal" at the least material`);
    compared++;
    if (costsApart(inst)) apart++;
  }
  assert.ok(compared >= 90 && apart >= 60, `only ${compared} instances compared, ${apart} with costs apart`);
});
