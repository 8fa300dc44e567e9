// Usable offcuts: the remnants a plan keeps (with the minimum offcut length
// set, the plan carries their list), their totals and list, its CSV, and
// putting them back into the stock table for the next job.
import { result } from './state.js';
import { T } from './texts.js';
import { $, esc } from './dom.js';
import { mm, num, scale } from './engine.js';
import { fmt, fmtMm, fmtMetres } from './format.js';
import { addStock, stockRows, invalidate } from './tables.js';
import { csv } from './project.js';

// Stripes set offcuts apart from every position's colour, hashed ones too.
export const offcutColor = 'repeating-linear-gradient(135deg, #66bb6a 0 8px, #a5d6a7 8px 16px)';

const offcutKey = (code, L) => code + '\n' + L;

// The remnant lengths per code that the plan keeps; null with the setting off.
// An offcut is what comes off the saw, the remnant and the end trim behind it.
export function keptRemnants(r) {
  const trimEnd = r.trimEnd ?? 0;
  return r.offcuts ? new Set(r.offcuts.map((o) => offcutKey(o.code, o.L - trimEnd))) : null;
}

export function isKept(kept, p) {
  return kept !== null && kept.has(offcutKey(p.code, p.rem));
}

// Usable offcuts (count and metres) and scrap (metres), as stat boxes: scrap
// is what the remnants and trims leave beside the offcuts.
export function offcutStats(r) {
  const count = r.offcuts.reduce((total, o) => total + o.n, 0);
  const kept = r.offcuts.reduce((total, o) => total + o.n * o.L, 0);
  const rem = r.patterns.reduce((total, p) => total + p.count * (p.rem + (p.trims ?? 0)), 0);
  return [
    [117, `${fmt(count)} · ${fmtMetres(kept)} m`],
    [118, fmtMetres(rem - kept) + ' m'],
  ];
}

// A list with no entries says so in place of its table.
export function drawOffcuts(r) {
  $('offcutbox').classList.toggle('hidden', !r.offcuts);
  const rows = (r.offcuts ?? []).map((o) => `<tr><td>${esc(o.code)}</td><td>${fmtMm(o.L)}</td><td>${o.n}</td></tr>`);
  $('offcuts').innerHTML = rows.join('');
  const none = r.offcuts?.length === 0;
  $('offcutnone').classList.toggle('hidden', !none);
  $('offcuts').closest('table').classList.toggle('hidden', none);
}

export function offcutCsvRows(plan) {
  const head = [22, 124, 14].map(T);
  return [head, ...plan.offcuts.map((o) => [o.code, fmtMm(o.L), o.n])];
}

export function exportOffcuts() {
  if (result?.offcuts) csv('QZ_Artik.csv', offcutCsvRows(result));
}

// The stock row of that code (as the engine reads codes) and length whose
// count is a number, or -1.
function stockRowOf(rows, o) {
  return rows.findIndex(
    ([code, length, count]) => code.toUpperCase() === o.code && scale(length) === o.L && Number.isFinite(num(count)),
  );
}

// Where the table has the code and length, its count grows; else a row is added.
export function addOffcutsToStock() {
  if (!result?.offcuts?.length || !confirm(T(122))) return;
  const { offcuts } = result;
  for (const o of offcuts) {
    const at = stockRowOf(stockRows(), o);
    if (at < 0) addStock([o.code, String(mm(o.L)), String(o.n)]);
    else {
      const field = $('stockRows').rows[at].cells[2].firstChild;
      field.value = String(num(field.value) + o.n);
    }
  }
  invalidate();
}
