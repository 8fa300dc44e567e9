// Times optimize through page/engine.js and the WebAssembly module on the
// projects of bench/inputs.mjs, as the page calls it: texts in, plan object
// out. Each case runs in a process of its own, so the peak memory printed is
// that case's. Not part of ctest.
//
//   node bench/wasm.mjs [CASE...]   module: env QZ_WASM, else build/wasm/engine.wasm
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { cases } from './inputs.mjs';
import * as engine from '../page/engine.js';

const runs = 5;

async function measure(name) {
  const project = cases[name];
  const before = process.resourceUsage().maxRSS;
  engine.init(readFileSync(process.env.QZ_WASM ?? 'build/wasm/engine.wasm'));
  const { S, K } = engine.settings(project.stock, project.kerf, project.rows.length);
  const stockMap = engine.getStockMap(K, project.stocks);
  const times = [];
  let plan;
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    plan = engine.optimize(project.rows, { S, K }, stockMap, project.priority);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return {
    name,
    bestMs: times[0],
    medianMs: times[Math.floor(runs / 2)],
    bars: plan.totalBars,
    pieces: plan.totalPieces,
    patterns: plan.patterns.length,
    startMiB: before / 1024,
    peakMiB: process.resourceUsage().maxRSS / 1024,
  };
}

const [first, second] = process.argv.slice(2);
if (first === '--one') {
  console.log(JSON.stringify(await measure(second)));
} else {
  const names = process.argv.length > 2 ? process.argv.slice(2) : Object.keys(cases);
  const self = fileURLToPath(import.meta.url);
  console.log(`case            best ms  median ms      bars    pieces  patterns  peak RSS MiB (node at start)`);
  for (const name of names) {
    if (!cases[name]) throw new Error(`no case ${name}; cases: ${Object.keys(cases).join(', ')}`);
    const r = JSON.parse(execFileSync(process.execPath, [self, '--one', name], { encoding: 'utf8' }));
    console.log(
      [
        r.name.padEnd(14),
        r.bestMs.toFixed(1).padStart(8),
        r.medianMs.toFixed(1).padStart(10),
        String(r.bars).padStart(9),
        String(r.pieces).padStart(9),
        String(r.patterns).padStart(9),
        `${r.peakMiB.toFixed(0).padStart(13)} (${r.startMiB.toFixed(0)})`,
      ].join(' '),
    );
  }
}
