// Workshop-shaped jobs for the quality benchmark: per job 1 to 6 profile
// codes, 5 to 40 distinct lengths per code, quantities 1 to 60, kerf 3 to
// 6 mm, 6 m bars to buy. The family "bars on hand" adds per code bars of
// 6000, 5000, 6500 and 7000 mm in stock, covering part of the need as in
// bench/inputs.mjs; "offcuts on hand" adds some 6 m bars and a few offcuts
// of 1500 to 5500 mm. pricedFamilies gives the first two again with
// lengths to buy at prices. Fixed seeds, so every run sees the same jobs.
//
//   node bench/jobs.mjs FILE [JOBS]   writes the families as one JSON file
import { writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { random } from './inputs.mjs';

const parts = ['Kasa yatay', 'Kasa düşey', 'Kanat yatay', 'Kanat düşey', 'Orta kayıt', 'Çıta'];

// Frames and sashes: mostly 300 to 2600 mm, some short glazing beads and a
// few long pieces up to 5 m.
function length(next) {
  const r = next();
  const mm = r < 0.15 ? 150 + next() * 350 : r < 0.9 ? 300 + next() * 2300 : 2600 + next() * 2400;
  return Math.round(mm);
}

export function job(seed, onHand) {
  // onHand: '', 'bars' or 'offcuts'.
  const next = random(seed);
  const pick = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const rows = [];
  const stocks = [];
  for (let c = 0, codes = pick(1, 6); c < codes; c++) {
    const code = `P${100 + c}`;
    const lengths = new Set();
    for (let i = 0, n = pick(5, 40); i < n; i++) lengths.add(length(next));
    let needMm = 0;
    let i = 0;
    for (const L of lengths) {
      const quantity = pick(1, 60);
      const angle = next() < 0.5 ? '45' : '90';
      rows.push([code, `D${String(++i).padStart(2, '0')}`, parts[pick(0, parts.length - 1)], String(L), String(quantity), angle, angle]);
      needMm += L * quantity;
    }
    if (onHand === 'bars') {
      for (const S of [6000, 5000, 6500, 7000]) stocks.push([code, String(S), String(Math.floor((needMm / S) * 0.15 * next()))]);
    } else if (onHand === 'offcuts') {
      stocks.push([code, '6000', String(Math.floor((needMm / 6000) * (0.2 + 0.5 * next())))]);
      for (let k = 0, n = pick(0, 3); k < n; k++) stocks.push([code, String(pick(15, 55) * 100), String(pick(1, 4))]);
    }
  }
  return { stock: '6000', kerf: String(pick(3, 6)), stocks, priority: 'optimal', rows };
}

export function families(count = 200) {
  return {
    'nothing on hand': Array.from({ length: count }, (_, i) => job(1000 + i, '')),
    'bars on hand': Array.from({ length: count }, (_, i) => job(5000 + i, 'bars')),
    'offcuts on hand': Array.from({ length: count }, (_, i) => job(9000 + i, 'offcuts')),
  };
}

// Two or three lengths to buy per code: 6000 mm at a price per metre, and
// 6500 mm per metre, 7000 mm per bar or both, each within a few per cent of
// the 6000 mm bar's metre, so which length is cheapest by the metre changes
// from code to code. In one job of four every code shares one table (code
// ''); odd jobs write their prices per metre with a decimal comma.
function buyRows(seed, codes) {
  const next = random(seed);
  const text = (price) => String(Math.round(price * 100) / 100).replace('.', seed % 2 ? ',' : '.');
  const table = (code) => {
    const perMetre = 8 + Math.round(next() * 60) / 10;
    const r = next();
    const rows = [[code, '6000', text(perMetre), 'm']];
    if (r < 0.7) rows.push([code, '6500', text(perMetre * (0.97 + 0.08 * next())), 'm']);
    if (r < 0.4 || r >= 0.7) rows.push([code, '7000', String(Math.round(14 * perMetre * (0.95 + 0.12 * next())) / 2), 'bar']);
    return rows;
  };
  return next() < 0.25 ? table('') : codes.flatMap(table);
}

// The families without stock and with bars on hand, their jobs as they
// are, each with a table of buyable lengths.
export function pricedFamilies(count = 200) {
  const workshop = families(count);
  const codesOf = (job) => [...new Set(job.rows.map((row) => row[0]))];
  const priced = (list, seed) => list.map((job, i) => ({ ...job, buy: buyRows(seed + i, codesOf(job)) }));
  return {
    'nothing on hand, bought at prices': priced(workshop['nothing on hand'], 13000),
    'bars on hand, bought at prices': priced(workshop['bars on hand'], 17000),
  };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  if (!process.argv[2]) {
    console.error('usage: node bench/jobs.mjs FILE [JOBS]');
    process.exit(2);
  }
  writeFileSync(process.argv[2], JSON.stringify(families(Number(process.argv[3] ?? 200))));
}
