// How far a plan may be from the least material any packing could use: the
// quality line under the totals, and the offer to search for the optimum.
import { T, fill } from './texts.js';
import { fmt, fmtMetres, fmtMoney } from './format.js';
import { $ } from './dom.js';
import { unit } from './engine.js';
import { searched } from './optimal.js';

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

// What a plan buys beyond the least purchase any plan of its job needs, in
// units and, where it buys one length, in bars of it (S null where it buys
// several), and the material it cuts less than the plan its search started
// from, over its codes but those passed over; null where none of them has
// bars on hand, and buying is all there is.
export function purchaseExcess(plan, passedOver = new Set()) {
  const quality = plan.quality.filter((q) => !passedOver.has(q.code));
  if (!quality.some((q) => q.onHand > 0)) return null;
  let excess = 0;
  let bars = 0;
  let saved = 0;
  const lengths = new Set();
  for (const q of quality) {
    saved += q.startUsed - q.used;
    const more = Math.max(q.bought - q.boughtBound, 0);
    if (more === 0) continue;
    for (const o of plan.orders) if (o.code === q.code && o.purchase > 0) lengths.add(o.S);
    excess += more;
    // With one length bought, the bound is whole bars of it.
    bars += more / [...lengths][0];
  }
  return { excess, bars, S: lengths.size === 1 ? [...lengths][0] : null, saved };
}

// The codes whose bars are bought at prices: their orders carry the price of a bar.
function pricedCodes(plan) {
  return new Set(plan.orders.filter((o) => o.price !== undefined).map((o) => o.code));
}

// What the purchase of the priced codes costs beyond the cheapest any plan of
// its job needs, in thousandths of the price's unit; null without such codes.
export function costExcess(plan, priced) {
  const quality = plan.quality.filter((q) => q.cost !== undefined && priced.has(q.code));
  if (quality.length === 0) return null;
  return quality.reduce((excess, q) => excess + Math.max(q.cost - q.costBound, 0), 0);
}

function costText(plan, priced) {
  const excess = costExcess(plan, priced);
  if (excess === null) return '';
  return excess === 0 ? T(153) : fill(154, { c: fmtMoney(excess) });
}

function boughtText(plan, strategy, priced) {
  const p = purchaseExcess(plan, priced);
  if (!p) return '';
  if (p.excess === 0) return T(111);
  const figures = p.S === null ? { m: fmtMetres(p.excess) } : { m: fmtMetres(p.excess), n: fmt(p.bars), s: fmt(p.S / unit) };
  const [buys, trades] = p.S === null ? [155, 156] : [112, 113];
  return strategy === 'optimal' && p.saved > 0 ? fill(trades, { ...figures, d: fmtMetres(p.saved) }) : fill(buys, figures);
}

// "stock", whose first goal is the purchase cost, speaks of the codes bought
// at prices in money; every other code, and every other strategy, in length.
function purchaseText(plan, strategy) {
  const priced = strategy === 'stock' ? pricedCodes(plan) : new Set();
  return [costText(plan, priced), boughtText(plan, strategy, priced)].filter(Boolean).join(' · ');
}

// The line for a plan; plan.stopped marks the best plan of a search the user
// stopped. With bars on hand, or under "stock" at prices, it also says what
// the plan buys beyond need.
export function qualityText(plan, strategy) {
  const q = planQuality(plan.quality);
  // A bound of 0 claims nothing, and no share can be taken of it.
  const material = q.proven ? T(88) : q.bound > 0 ? fill(89, { m: fmtMetres(q.gap), p: fmt((q.gap / q.bound) * 100) }) : T(90);
  const purchase = purchaseText(plan, strategy);
  const line = purchase ? `${material} · ${purchase}` : material;
  return plan.stopped && !q.proven ? `${line} — ${T(95)}` : line;
}

// A search may save material where nothing proves the plan and the bound
// leaves room below it, or where no bound is known.
export function mayImprove(plan) {
  const q = planQuality(plan.quality);
  return !q.proven && (q.bound === 0 || q.gap > 0);
}

export function drawQuality(plan, strategy) {
  $('qualityText').textContent = qualityText(plan, strategy);
  $('offer').classList.toggle('hidden', searched(strategy) || !mayImprove(plan));
}
