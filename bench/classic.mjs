// "optimal" on the classic packing families (bench/families.mjs), per
// family: the share at the optimum (where the recipe gives it, else at the
// bound), the share proven, bars above the optimum or the bound, and time
// per instance natively (build/bench/qz-quality) and as wasm; where the
// optimum is known, how many bounds stay below it, since an instance short
// of proof has its plan above the optimum, its bound below, or both. Checks
// that both builds give the same plans and that "optimal" is never worse
// than "best". Not part of ctest.
//
//   node bench/classic.mjs [PER_SIZE [FAMILY...]]   module: env QZ_WASM, else build/wasm/engine.wasm
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { families } from './families.mjs';
import * as engine from '../page/engine.js';
import { qzQuality } from './native.mjs';

const build = process.env.QZ_BUILD ?? 'build';
const per = Number(process.argv[2] ?? 5);
const wanted = process.argv.slice(3);
const jobs = Object.fromEntries(Object.entries(families(per)).filter(([name]) => !wanted.length || wanted.includes(name)));

const barsOf = (plan) => plan.orders.reduce((sum, o) => sum + o.bars, 0);

function wasmRuns() {
  const lines = [];
  for (const [family, list] of Object.entries(jobs)) {
    for (const job of list) {
      const { S, K } = engine.settings(job.stock, job.kerf, job.rows.length);
      const stockMap = engine.getStockMap(K, job.stocks);
      const start = performance.now();
      const plan = engine.optimize(job.rows, { S, K }, stockMap, 'optimal');
      lines.push({ family, ms: performance.now() - start, bars: barsOf(plan), quality: plan.quality[0] });
    }
  }
  return lines;
}


const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const s = (v) => (v / 1000).toFixed(2).padStart(6);

function report(family, list, native, wasm) {
  let atBest = 0;
  let proven = 0;
  let worse = 0;
  let mismatch = 0;
  let boundBelow = 0;
  const over = [];
  native.forEach((line, i) => {
    const o = line.optimal.codes[0];
    const b = line.best.codes[0];
    const S = Number(list[i].stock) * 1000;
    const target = list[i].optimum ?? Math.ceil(o.bound / S);
    if (o.bars === target) atBest++;
    if (o.proven) proven++;
    if (o.used > b.used) worse++;
    if (Math.ceil(o.bound / S) < target) boundBelow++;
    over.push(o.bars - target);
    const w = wasm[i];
    if (w.bars !== o.bars || w.quality.used !== o.used || w.quality.bound !== o.bound) mismatch++;
  });
  const times = (runs) => runs.map((l) => l.ms).sort((a, b) => a - b);
  const t = times(native.map((l) => l.optimal));
  const w = times(wasm);
  const pct = (a) => ((100 * a) / native.length).toFixed(0).padStart(3);
  const known = list[0].optimum !== undefined ? 'optimum' : 'bound  ';
  console.log(
    `${family.padEnd(18)} ${String(native.length).padStart(3)}  at ${known} ${pct(atBest)} %  proven ${pct(proven)} %  ` +
      `bars over: mean ${(over.reduce((a, b) => a + b, 0) / over.length).toFixed(2)} max ${Math.max(...over)}  ` +
      `native s median ${s(quantile(t, 0.5))} max ${s(t[t.length - 1])}  wasm median ${s(quantile(w, 0.5))} max ${s(w[w.length - 1])}  ` +
      `worse than "best" ${worse}  native/wasm differ ${mismatch}` +
      (known === 'optimum' ? `  bound below optimum ${boundBelow}` : ''),
  );
}

engine.init(readFileSync(process.env.QZ_WASM ?? join(build, 'wasm/engine.wasm')));
const native = qzQuality(build, jobs, ['best', 'optimal']);
const wasm = wasmRuns();
// Per family and, where it has several, per size.
for (const [family, list] of Object.entries(jobs)) {
  const of = (lines) => lines.filter((l) => l.family === family);
  const sizes = [...new Set(list.map((job) => job.size))];
  for (const n of sizes) {
    const at = (lines) => lines.filter((_, i) => list[i].size === n);
    report(sizes.length > 1 ? `${family} ${n}` : family, list.filter((job) => job.size === n), at(of(native)), at(of(wasm)));
  }
}
