// The projects that the benchmarks run, as project files: the sample project
// of examples/, and generated cut lists of a given size. Both the native
// benchmark (which reads the files this script writes) and bench/wasm.mjs use
// them, so they time the same work.
//
//   node bench/inputs.mjs DIR   writes one project file per case into DIR
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

export const sample = JSON.parse(readFileSync(new URL('../examples/sample.json', import.meta.url), 'utf8'));

// A small fast generator with a fixed seed, so every run times the same input.
export function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const partNames = ['Kasa yatay', 'Kasa düşey', 'Kanat yatay', 'Kanat düşey', 'Orta kayıt', 'Çıta'];

// A cut list of `pieces` pieces over `items` lines spread across `codes`
// profile codes, lengths between minMm and maxMm (some with a decimal comma),
// and per code a few stock lengths on hand that cover part of the need, so
// that bars are taken from stock and bought.
export function generate({ codes, items, pieces, minMm, maxMm, priority, seed = 1 }) {
  const next = random(seed);
  const rows = [];
  const demandMm = new Array(codes).fill(0);
  for (let i = 0; i < items; i++) {
    const code = i % codes;
    const quantity = Math.floor(pieces / items) + (i < pieces % items ? 1 : 0);
    const tenths = Math.round((minMm + next() * (maxMm - minMm)) * 10);
    const length = tenths % 10 ? `${Math.floor(tenths / 10)},${tenths % 10}` : String(tenths / 10);
    const left = next() < 0.5 ? '45' : '90';
    const right = next() < 0.5 ? left : left === '45' ? '90' : '45';
    const position = `D${String(1 + Math.floor(i / codes)).padStart(2, '0')}`;
    const part = partNames[Math.floor(next() * partNames.length)];
    rows.push([`P${100 + code}`, position, part, length, String(quantity), left, right]);
    demandMm[code] += (tenths / 10) * quantity;
  }
  const stocks = [];
  for (let code = 0; code < codes; code++) {
    for (const length of [6500, 5000, 7000]) {
      const bars = Math.floor(demandMm[code] / length / 6);
      stocks.push([`P${100 + code}`, String(length), String(bars)]);
    }
  }
  return { project: `${pieces} pieces`, stock: '6000', kerf: '4', stocks, priority, rows };
}

export const cases = {
  sample,
  million: generate({ codes: 6, items: 300, pieces: 1_000_000, minMm: 200, maxMm: 1500, priority: 'short' }),
  'five-million': generate({
    codes: 4,
    items: 400,
    pieces: 5_000_000,
    minMm: 150,
    maxMm: 600,
    priority: 'best',
    seed: 5,
  }),
};

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const dir = process.argv[2];
  if (!dir) {
    console.error('usage: node bench/inputs.mjs DIR');
    process.exit(2);
  }
  mkdirSync(dir, { recursive: true });
  for (const [name, project] of Object.entries(cases)) {
    writeFileSync(join(dir, `${name}.json`), JSON.stringify(project, null, 2));
  }
}
