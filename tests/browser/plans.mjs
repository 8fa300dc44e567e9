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
