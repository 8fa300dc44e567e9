// Times drawing a large plan in Chromium: render() alone, and render() up to
// the finished layout. Not part of ctest.
//
//   node bench/render.mjs [PAGE] [--patterns N] [--runs N]
//   PAGE defaults to env QZ_PAGE, then build/page/qz.html.
import { parseArgs } from 'node:util';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch } from '../tests/browser/chromium.mjs';
import { part, pattern, order, plan } from '../tests/browser/plans.mjs';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    patterns: { type: 'string', default: '3000' },
    runs: { type: 'string', default: '7' },
  },
});
const page = resolve(positionals[0] ?? process.env.QZ_PAGE ?? 'build/page/qz.html');
const patternCount = Number(values.patterns);
const runs = Number(values.runs);

// Patterns of two to nine pieces over ten positions, as a varied workshop list would give.
function bigPlan(count) {
  const S = 6000;
  const K = 3;
  const patterns = [];
  for (let i = 0; i < count; i++) {
    const parts = [];
    let used = 0;
    for (let k = 0; k < 2 + (i % 4); k++) {
      const L = 300 + ((i * 37 + k * 151) % 900);
      const n = 1 + ((i + k) % 2);
      if (used + n * (L + K) > S) break;
      used += n * (L + K);
      parts.push(part(`D${1 + ((i + k) % 12)}`, `Part ${k}`, L, k % 2 ? '45' : '90', '45', n));
    }
    patterns.push(pattern(`P${i % 40}`, S, i % 3 ? 'inventory' : 'purchase', 1 + (i % 50), parts, K));
  }
  const orders = Array.from({ length: 40 }, (_, k) => order(`P${k}`, S, 100, 60, 500000, 1000));
  return plan(patterns, orders, K);
}

function median(list) {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const browser = await launch();
try {
  const tab = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await tab.goto(pathToFileURL(page).href);
  const plan = bigPlan(patternCount);
  const segments = plan.patterns.reduce((t, p) => t + p.parts.reduce((s, x) => s + x.n, 0) + (p.rem ? 1 : 0), 0);
  const times = await tab.evaluate(
    ([plan, runs]) => {
      const drawn = [];
      const laidOut = [];
      for (let i = 0; i < runs; i++) {
        const start = performance.now();
        render(plan);
        drawn.push(performance.now() - start);
        void document.body.offsetHeight; // forces style and layout of the new drawing
        laidOut.push(performance.now() - start);
      }
      return { drawn, laidOut };
    },
    [plan, runs]
  );
  console.log(`${patternCount} pattern blocks, ${segments} segments, ${runs} runs (median)`);
  console.log(`render:           ${median(times.drawn).toFixed(1)} ms`);
  console.log(`render + layout:  ${median(times.laidOut).toFixed(1)} ms`);
} finally {
  await browser.close();
}
