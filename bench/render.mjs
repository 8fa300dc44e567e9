// Times drawing a large plan in Chromium: render() alone, and render() up to
// the finished layout. Not part of ctest.
//
//   node bench/render.mjs [PAGE] [--patterns N] [--runs N]
//   PAGE defaults to env QZ_PAGE, then build/page/qz.html.
import { parseArgs } from 'node:util';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch } from '../tests/browser/chromium.mjs';
import { workshopPlan } from '../tests/browser/plans.mjs';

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

function median(list) {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const browser = await launch();
try {
  const tab = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await tab.goto(pathToFileURL(page).href);
  const plan = workshopPlan(patternCount);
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
