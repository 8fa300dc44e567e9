// How far a plan may be from the least material any packing could use: the
// quality line under the totals, and the offer to search for the optimum.
import { T, fill } from './texts.js';
import { fmt, fmtMetres } from './format.js';
import { $ } from './dom.js';

// Totals over the plan's codes, in units: the material it cuts, the bound no
// packing can go below, the gap between them, and whether every code is proven.
export function planQuality(quality) {
  let used = 0;
  let bound = 0;
  let proven = true;
  for (const q of quality) {
    used += q.used;
    bound += q.bound;
    proven &&= q.proven;
  }
  return { used, bound, gap: Math.max(used - bound, 0), proven };
}

// The line for a plan; plan.stopped marks the best plan of a search the user stopped.
export function qualityText(plan) {
  const q = planQuality(plan.quality);
  if (q.proven) return T(88);
  // A bound of 0 claims nothing, and no share can be taken of it.
  const line = q.bound > 0 ? fill(89, { m: fmtMetres(q.gap), p: fmt((q.gap / q.bound) * 100) }) : T(90);
  return plan.stopped ? `${line} — ${T(95)}` : line;
}

// A search may save material where nothing proves the plan and the bound
// leaves room below it, or where no bound is known.
export function mayImprove(plan) {
  const q = planQuality(plan.quality);
  return !q.proven && (q.bound === 0 || q.gap > 0);
}

export function drawQuality(plan, strategy) {
  $('qualityText').textContent = qualityText(plan);
  $('offer').classList.toggle('hidden', strategy === 'optimal' || !mayImprove(plan));
}
