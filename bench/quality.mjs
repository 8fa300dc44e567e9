// The quality benchmark of the strategies "optimal" and "stock" on
// workshop-shaped jobs (bench/jobs.mjs), per family: for "optimal" the
// share of codes proven optimal, codes more than one bar from their bound,
// material and bars saved against "best"; for "stock" the codes proven
// (least purchase, then least material at it), bought length and material
// saved against "best"; and time per job natively (build/bench/qz-quality)
// and as wasm through page/engine.js. Checks that both builds give the same
// figures and that neither strategy is worse than "best" in its own order
// ("stock" never buys more). With a minimum offcut length of 500 and
// 1,000 mm, how much of the scrap (remnants shorter than it) of "optimal"
// and "stock" the preference for less scrap among equal plans turns into
// offcuts, against the same strategy without the setting, and that no code
// is worse in any goal (wasm alone, on the first OFFCUT_JOBS jobs of each
// family, 50 unless set). Every family runs again with the saw's terms,
// trims of 10 + 10 mm and a grip of 200 mm, with the same figures and what
// the terms cost in material under "optimal". The families without stock
// and with bars on hand run once more with two or three lengths to buy per
// code at prices per metre and per bar (bench/jobs.mjs), their purchase
// weighed in money: the same figures, and the cost "stock" and "optimal"
// save against "best", what it stands above its bound, and the codes where
// "stock" costs more than "optimal"; a code that costs more under "stock"
// than under "best" is listed and fails the run. Not part of ctest.
//
//   node bench/quality.mjs [JOBS [FAMILY...]]   module: env QZ_WASM, else build/wasm/engine.wasm
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { families, pricedFamilies } from './jobs.mjs';
import * as engine from '../page/engine.js';
import { qzQuality } from './native.mjs';

const build = process.env.QZ_BUILD ?? 'build';
const count = Number(process.argv[2] ?? 200);
const wanted = process.argv.slice(3);
const chosen = (all) => Object.fromEntries(Object.entries(all).filter(([name]) => !wanted.length || wanted.includes(name)));
const plainJobs = chosen(families(count));
const pricedJobs = chosen(pricedFamilies(count));
const saw = { trimFront: '10', trimEnd: '10', grip: '200' };
const sawName = (family) => `${family}, trims 10 + 10 mm, grip 200 mm`;
const jobs = {
  ...plainJobs,
  ...Object.fromEntries(Object.entries(plainJobs).map(([family, list]) => [sawName(family), list.map((job) => ({ ...job, ...saw }))])),
  ...pricedJobs,
};

function figures(plan) {
  return plan.quality.map((q) => {
    const orders = plan.orders.filter((o) => o.code === q.code);
    return { ...q, bars: orders.reduce((sum, o) => sum + o.bars, 0) };
  });
}

function wasmRuns() {
  const lines = [];
  for (const [family, list] of Object.entries(jobs)) {
    for (const job of list) {
      const { settings, stockMap } = engine.jobInput({ ...job, stockRows: job.stocks, buyRows: job.buy });
      const line = { family };
      for (const priority of ['best', 'optimal', 'stock']) {
        const start = performance.now();
        const plan = engine.optimize(job.rows, settings, stockMap, priority);
        line[priority] = { ms: performance.now() - start, codes: figures(plan) };
      }
      lines.push(line);
    }
  }
  return lines;
}


// What a code's purchase weighs in the strategies' goals: its cost where the
// job prices it, else the length bought.
const purchase = (q) => q.cost ?? q.bought;
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (v) => v.toFixed(1).padStart(7);

function report(family, native, wasm) {
  let codes = 0;
  let proven = 0;
  let farOff = 0;
  let worse = 0;
  let mismatch = 0;
  const sum = { bestUsed: 0, optUsed: 0, bestBought: 0, optBought: 0, bestBars: 0, optBars: 0 };
  const barsSaved = [];
  native.forEach((line, i) => {
    const w = wasm[i];
    if (JSON.stringify(w.optimal.codes) !== JSON.stringify(line.optimal.codes)) mismatch++;
    let saved = 0;
    line.optimal.codes.forEach((o, k) => {
      const b = line.best.codes[k];
      codes++;
      if (o.proven) proven++;
      if (o.used - o.bound > 6000000) farOff++;
      const rank = (x) => [x.used, purchase(x), x.bars];
      const [ro, rb] = [rank(o), rank(b)];
      const cmp = ro[0] - rb[0] || ro[1] - rb[1] || ro[2] - rb[2];
      if (cmp > 0) worse++;
      sum.bestUsed += b.used;
      sum.optUsed += o.used;
      sum.bestBought += b.bought;
      sum.optBought += o.bought;
      sum.bestBars += b.bars;
      sum.optBars += o.bars;
      saved += b.bars - o.bars;
    });
    barsSaved.push(saved);
  });
  const times = (runs, priority) => runs.map((l) => l[priority].ms).sort((a, b) => a - b);
  const line = (name, t) =>
    `  ${name.padEnd(22)} median ${ms(quantile(t, 0.5))}  p90 ${ms(quantile(t, 0.9))}  p99 ${ms(quantile(t, 0.99))}  max ${ms(t[t.length - 1])} ms`;
  const m = (u) => (u / 1e6).toFixed(1);
  const pct = (a, b) => ((100 * a) / b).toFixed(2);
  console.log(`${family}: ${native.length} jobs, ${codes} codes`);
  console.log(`  proven optimal          ${proven} codes (${pct(proven, codes)} %); more than one bar from the bound: ${farOff}`);
  console.log(
    `  material saved          ${m(sum.bestUsed - sum.optUsed)} m of ${m(sum.bestUsed)} m (${pct(sum.bestUsed - sum.optUsed, sum.bestUsed)} %)`,
  );
  console.log(
    `  bought length saved     ${m(sum.bestBought - sum.optBought)} m of ${m(sum.bestBought)} m (${pct(sum.bestBought - sum.optBought, sum.bestBought)} %)`,
  );
  console.log(
    `  bars saved              ${sum.bestBars - sum.optBars} of ${sum.bestBars}; per job mean ${((sum.bestBars - sum.optBars) / native.length).toFixed(2)}, max ${Math.max(...barsSaved)}`,
  );
  console.log(`  worse than "best"       ${worse} codes; plans differing native/wasm: ${mismatch} jobs`);
  console.log(line('"best" native', times(native, 'best')));
  console.log(line('"optimal" native', times(native, 'optimal')));
  console.log(line('"best" wasm', times(wasm, 'best')));
  console.log(line('"optimal" wasm', times(wasm, 'optimal')));
  reportStock(native, wasm);
}

function reportStock(native, wasm) {
  let codes = 0;
  let proven = 0;
  let boughtMore = 0;
  let worse = 0;
  let mismatch = 0;
  const sum = { bestUsed: 0, used: 0, bestBought: 0, bought: 0 };
  native.forEach((line, i) => {
    if (JSON.stringify(wasm[i].stock.codes) !== JSON.stringify(line.stock.codes)) mismatch++;
    line.stock.codes.forEach((s, k) => {
      const b = line.best.codes[k];
      codes++;
      if (s.proven) proven++;
      if (s.bought > b.bought) boughtMore++;
      if ((purchase(s) - purchase(b) || s.used - b.used || s.bars - b.bars) > 0) worse++;
      sum.bestUsed += b.used;
      sum.used += s.used;
      sum.bestBought += b.bought;
      sum.bought += s.bought;
    });
  });
  const times = (runs) => runs.map((l) => l.stock.ms).sort((a, b) => a - b);
  const m = (u) => (u / 1e6).toFixed(1);
  const pct = (a, b) => (b ? ((100 * a) / b).toFixed(2) : '-');
  const t = times(native);
  const w = times(wasm);
  console.log(`  "stock" proven          ${proven} codes (${pct(proven, codes)} %)`);
  console.log(`  "stock" bought saved    ${m(sum.bestBought - sum.bought)} m of ${m(sum.bestBought)} m (${pct(sum.bestBought - sum.bought, sum.bestBought)} %)`);
  console.log(`  "stock" material saved  ${m(sum.bestUsed - sum.used)} m of ${m(sum.bestUsed)} m (${pct(sum.bestUsed - sum.used, sum.bestUsed)} %)`);
  console.log(`  "stock" worse than "best" ${worse} codes, buying more ${boughtMore}; plans differing native/wasm: ${mismatch} jobs`);
  console.log(`  "stock" native          median ${ms(quantile(t, 0.5))}  p90 ${ms(quantile(t, 0.9))}  max ${ms(t[t.length - 1])} ms`);
  console.log(`  "stock" wasm            median ${ms(quantile(w, 0.5))}  p99 ${ms(quantile(w, 0.99))}  max ${ms(w[w.length - 1])} ms`);
}

const scrapOf = (plan, least) => plan.patterns.reduce((sum, p) => sum + (p.rem < least ? p.count * p.rem : 0), 0);
const remnantOf = (plan) => plan.patterns.reduce((sum, p) => sum + p.count * p.rem, 0);

// A code of on worse than the same code of off in one of the goals of the strategy.
function worseIn(on, off, priority) {
  const goals = priority === 'stock' ? ['bought', 'used', 'bars'] : ['used', 'bought', 'bars'];
  return on.some((q, k) => goals.some((g) => q[g] > off[k][g]));
}

function reportOffcuts(family, list) {
  for (const priority of ['optimal', 'stock']) {
    for (const least of [500 * engine.unit, 1000 * engine.unit]) {
      const sum = { remnant: 0, off: 0, on: 0 };
      let worse = 0;
      let changed = 0;
      for (const job of list) {
        const { settings, stockMap } = engine.jobInput({ ...job, stockRows: job.stocks });
        const off = engine.optimize(job.rows, settings, stockMap, priority);
        const on = engine.optimize(job.rows, { ...settings, offcut: least }, stockMap, priority);
        sum.remnant += remnantOf(off);
        sum.off += scrapOf(off, least);
        sum.on += scrapOf(on, least);
        if (worseIn(figures(on), figures(off), priority)) worse++;
        if (scrapOf(on, least) !== scrapOf(off, least)) changed++;
      }
      const m = (u) => (u / 1e6).toFixed(1);
      const pct = sum.off ? ((100 * (sum.off - sum.on)) / sum.off).toFixed(2) : '-';
      console.log(
        `  "${priority}" offcuts from ${least / engine.unit} mm: scrap ${m(sum.off)} -> ${m(sum.on)} m of ${m(sum.remnant)} m remnant,`
          + ` ${m(sum.off - sum.on)} m (${pct} %) more in offcuts; ${changed} of ${list.length} jobs changed, ${worse} worse in a goal`,
      );
    }
  }
}

engine.init(readFileSync(process.env.QZ_WASM ?? join(build, 'wasm/engine.wasm')));
const native = qzQuality(build, jobs);
const wasm = wasmRuns();
const offcutJobs = Number(process.env.OFFCUT_JOBS ?? 50);
const of = (runs, family) => runs.filter((l) => l.family === family);
// What the saw's terms cost: the material of "optimal" with them beyond that without.
function reportSaw(family) {
  const used = (runs) => runs.reduce((sum, l) => sum + l.optimal.codes.reduce((s, q) => s + q.used, 0), 0);
  const plain = used(of(native, family));
  const trimmed = used(of(native, sawName(family)));
  const median = (runs) => quantile(runs.map((l) => l.optimal.ms).sort((a, b) => a - b), 0.5);
  console.log(
    `  the saw's terms cost    ${((trimmed - plain) / 1e6).toFixed(1)} m of ${(plain / 1e6).toFixed(1)} m (${((100 * (trimmed - plain)) / plain).toFixed(2)} %);`
      + ` "optimal" median ${(median(of(native, sawName(family))) / median(of(native, family))).toFixed(2)} times the plain run's natively,`
      + ` ${(median(of(wasm, sawName(family))) / median(of(wasm, family))).toFixed(2)} as wasm`,
  );
}
// The purchase in money, in the price's unit: what "stock" and "optimal"
// save against "best", what their cost stands above its bound, and the
// codes where "stock", whose cost comes first, costs more than "optimal".
// "stock" never costs more than "best"; a code that does is listed and
// fails the run.
function reportCost(family, native) {
  const sum = { best: 0, stock: 0, optimal: 0 };
  const over = { stock: [], optimal: [] };
  const dearer = { stock: [], optimal: [] };
  let aboveOptimal = 0;
  native.forEach((line, i) => {
    line.best.codes.forEach((b, k) => {
      sum.best += b.cost;
      for (const priority of ['stock', 'optimal']) {
        const q = line[priority].codes[k];
        sum[priority] += q.cost;
        over[priority].push(q.cost - q.costBound);
        if (q.cost > b.cost) dearer[priority].push({ job: i, code: q.code, cost: q.cost, best: b.cost });
      }
      if (line.stock.codes[k].cost > line.optimal.codes[k].cost) aboveOptimal++;
    });
  });
  const money = (v) => (v / engine.unit).toFixed(1);
  const pct = (a, b) => ((100 * a) / b).toFixed(2);
  for (const priority of ['stock', 'optimal']) {
    const above = over[priority].reduce((a, v) => a + v, 0);
    console.log(
      `  ${`"${priority}"`.padEnd(9)} cost saved    ${money(sum.best - sum[priority])} of ${money(sum.best)} (${pct(sum.best - sum[priority], sum.best)} %);`
        + ` costing more than "best" ${dearer[priority].length} codes; above its bound ${money(above)} (${pct(above, sum[priority])} %),`
        + ` max ${money(Math.max(...over[priority]))}`,
    );
  }
  console.log(`  "stock" costing more than "optimal" ${aboveOptimal} codes`);
  return dearer.stock.map((d) => `${family}, job ${d.job}, code ${d.code}: "stock" costs ${money(d.cost)}, "best" ${money(d.best)}`);
}

for (const family of Object.keys(plainJobs)) {
  report(family, of(native, family), of(wasm, family));
  reportOffcuts(family, jobs[family].slice(0, offcutJobs));
  report(sawName(family), of(native, sawName(family)), of(wasm, sawName(family)));
  reportSaw(family);
}
const dearer = [];
for (const family of Object.keys(pricedJobs)) {
  report(family, of(native, family), of(wasm, family));
  dearer.push(...reportCost(family, of(native, family)));
}
if (dearer.length) {
  console.error(`"stock" costs more than "best":\n${dearer.join('\n')}`);
  process.exit(1);
}
