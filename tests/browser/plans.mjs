// Plan records as the engine returns them, built from lengths in millimetres,
// with the derived figures (remnants, net and kerf, totals) worked out here.
const u = 1000; // units per millimetre

export function part(poz, name, L, angle, right, n) {
  return { poz, part: name, L: L * u, angle, right, n };
}

export function pattern(code, S, source, count, parts, K) {
  const net = parts.reduce((t, p) => t + p.L * p.n, 0);
  const kerf = parts.reduce((t, p) => t + K * u * p.n, 0);
  return { code, S: S * u, source, count, rem: S * u - net - kerf, parts, net, kerf };
}

export function order(code, S, bars, inventory, net, cut) {
  return {
    code, S: S * u, bars, inventory, purchase: bars - inventory,
    net: net * u, cut: cut * u, rem: (bars * S - net - cut) * u,
  };
}

// Each code's material is given as proven least: these plans are drawn, not judged.
export function plan(patterns, orders, K) {
  const totalBars = patterns.reduce((t, p) => t + p.count, 0);
  const totalPieces = patterns.reduce((t, p) => t + p.count * p.parts.reduce((s, x) => s + x.n, 0), 0);
  const quality = [];
  for (const o of orders) {
    if (quality.at(-1)?.code !== o.code) quality.push({ code: o.code, used: 0, bound: 0, proven: true });
    quality.at(-1).used += o.bars * o.S;
    quality.at(-1).bound = quality.at(-1).used;
  }
  return { patterns, orders, totalBars, totalPieces, K: K * u, quality };
}

// Patterns of two to nine pieces over ten positions, as a varied workshop list would give.
export function workshopPlan(count) {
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

// The plan as the engine writes it with the saw's terms on (lengths in mm):
// every bar gives its trims out of its remnant, each order row all its bars'.
export function withSawTerms(r, trimFront, trimEnd, grip) {
  const trims = (trimFront + trimEnd) * u;
  const patterns = r.patterns.map(({ rem, ...p }) => ({ ...p, trims, rem: rem - trims }));
  const orders = r.orders.map((o) => ({ ...o, rem: o.rem - o.bars * trims, trims: o.bars * trims }));
  return { ...r, patterns, orders, trimFront: trimFront * u, trimEnd: trimEnd * u, grip: grip * u };
}
