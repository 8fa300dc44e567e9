// The project file (save and open) and the CSV exports of the plan.
// openProject(event) is the change handler of the hidden file input `file`.
import { result } from './state.js';
import { T } from './texts.js';
import { fmtMm, fmtMetres } from './format.js';
import { $ } from './dom.js';
import { addRows, addStock, addBuy, rows, stockRows, buyRows, invalidate, cutAngle } from './tables.js';
import { labelFormats, labelFormatOf, labelCsvRows } from './labels.js';
import { trimmed } from './render.js';

// The lengths a project holds only when they are set, each under the id of
// its field: the minimum offcut and the saw's terms, which empty or 0 leave off.
export const settingLengths = ['offcut', 'trimFront', 'trimEnd', 'grip'];

const isSet = (length) => length !== undefined && length !== '' && Number(length) !== 0;

// The six members in this order; every value stays a string as the fields
// hold it. A label format other than the first, the lengths that are set and
// the buyable lengths, when there are any, follow them, so a project that
// keeps the defaults is saved as before.
export function projectText(inputs) {
  const { project, stock, kerf, stocks, priority, labels, buy } = inputs;
  const doc = { project, stock, kerf, stocks, priority, rows: inputs.rows };
  if (labels !== undefined && labels !== labelFormats[0].id) doc.labels = labels;
  for (const key of settingLengths) if (isSet(inputs[key])) doc[key] = inputs[key];
  if (buy?.length > 0) doc.buy = buy;
  return JSON.stringify(doc, null, 2);
}

// The inputs that an opened file puts on the page, or an error with the
// parser's own message (not JSON) or text 53 (wrong shape).
export function parseProject(text) {
  const doc = JSON.parse(text);
  if (!isProjectShape(doc)) throw new Error(T(53));
  // A stock entry that is no list cannot become a row; it is passed over, as qz-plan does.
  const stocks = Array.isArray(doc.stocks) ? doc.stocks.filter(Array.isArray) : [];
  return {
    project: projectValue(doc.project),
    stock: projectNumber(doc.stock),
    kerf: projectNumber(doc.kerf),
    stocks: stocks.map(projectStock),
    priority: projectPriority(doc.priority),
    rows: doc.rows.map(projectRow),
    ...projectLabels(doc.labels),
    ...projectLengths(doc),
    ...projectBuy(doc.buy),
  };
}

// A file without one of these keys opens with its field empty.
function projectLengths(doc) {
  const present = settingLengths.filter((key) => doc[key] !== undefined);
  return Object.fromEntries(present.map((key) => [key, projectNumber(doc[key])]));
}

// A file without the key has no labels member, and opens with the first format,
// as does one whose format this page does not know.
function projectLabels(v) {
  return v === undefined ? {} : { labels: labelFormatOf(v).id };
}

// A file without the key has no buy member, and opens with the table empty;
// a row that is no list is passed over, as a stock entry is.
function projectBuy(v) {
  if (v === undefined) return {};
  const entries = Array.isArray(v) ? v.filter(Array.isArray) : [];
  return { buy: entries.map((entry) => [0, 1, 2, 3].map((i) => projectValue(entry[i]))) };
}

function isProjectShape(doc) {
  return (
    doc !== null &&
    typeof doc === 'object' &&
    Array.isArray(doc.rows) &&
    doc.rows.every((row) => Array.isArray(row) && row.length >= 5 && row.length <= 7)
  );
}

function projectValue(v) {
  if (typeof v === 'string') return v;
  if (typeof v === 'number') return String(v);
  return '';
}

// A number field holds only what the browser takes as a number: a point, never a comma.
function projectNumber(v) {
  const text = projectValue(v);
  return /^-?(?:[0-9]+(?:\.[0-9]+)?|\.[0-9]+)(?:[eE][-+]?[0-9]+)?$/.test(text) ? text : '';
}

function projectAngle(v) {
  return cutAngle(projectValue(v));
}

// As addRow reads its values: a missing or null right angle follows the left one.
function projectRow(entry) {
  const right = entry[6] ?? entry[5];
  return [...entry.slice(0, 5).map(projectValue), projectAngle(entry[5]), projectAngle(right)];
}

// Absent, null or empty means the default; any other value is kept as the file
// writes it, so one that is no option's value leaves no option chosen.
function projectPriority(v) {
  if (v === undefined || v === null || v === '') return 'best';
  return typeof v === 'string' ? v : JSON.stringify(v);
}

function projectStock(entry) {
  const values = entry.length === 2 ? [...entry, 0] : entry.slice(0, 3);
  return values.map(projectValue);
}

export function csvText(table) {
  const line = (row) => row.map((v) => '"' + String(v).replaceAll('"', '""') + '"').join(';');
  return '\uFEFF' + table.map(line).join('\r\n');
}

// With trims, a row's bars are its net, kerf, trims and remnant, as in the order table.
export function orderCsvRows(plan) {
  const withTrims = trimmed(plan);
  const head = [22, 23, 24, 74, 75, 25, 26, ...(withTrims ? [134] : []), 27].map(T);
  const body = plan.orders.map((o) => [
    o.code,
    fmtMm(o.S),
    o.bars,
    o.inventory,
    o.purchase,
    fmtMetres(o.net),
    fmtMm(o.cut),
    ...(withTrims ? [fmtMm(o.trims)] : []),
    fmtMetres(o.rem),
  ]);
  return [head, ...body];
}

export function cutCsvRows(plan) {
  const head = [37, 22, 23, 76, 54, 11, 12, 55, 85, 86, 56, 57, 58].map(T);
  const body = plan.patterns.flatMap((p, i) =>
    p.parts.map((e) => [
      i + 1,
      p.code,
      fmtMm(p.S),
      T(p.source === 'inventory' ? 77 : 78),
      p.count,
      e.poz,
      e.part,
      fmtMm(e.L),
      e.angle + '°',
      e.right + '°',
      e.n,
      e.n * p.count,
      fmtMm(p.rem),
    ]),
  );
  return [head, ...body];
}

export function download(name, text, type) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 2000);
}

export function csv(name, table) {
  download(name, csvText(table), 'text/csv;charset=utf-8');
}

export function saveProject() {
  const inputs = {
    project: $('project').value,
    stock: $('stock').value,
    kerf: $('kerf').value,
    stocks: stockRows(),
    priority: $('priority').value,
    rows: rows(),
    labels: $('labelformat').value,
    ...Object.fromEntries(settingLengths.map((id) => [id, $(id).value])),
    buy: buyRows(),
  };
  download('QZ_CUTTING_Proje.json', projectText(inputs), 'application/json');
}

// The file input is cleared on every path, so picking the same file again opens it again.
export async function openProject(event) {
  const input = event.target;
  const file = input.files[0];
  try {
    if (file) applyProject(parseProject(new TextDecoder().decode(await file.arrayBuffer())));
  } catch (e) {
    $('error').textContent = e.message;
  } finally {
    input.value = '';
  }
}

function applyProject(p) {
  $('project').value = p.project;
  $('stock').value = p.stock;
  $('kerf').value = p.kerf;
  for (const id of settingLengths) $(id).value = p[id] ?? '';
  $('rows').replaceChildren();
  addRows(p.rows);
  $('stockRows').replaceChildren();
  for (const entry of p.stocks) addStock(entry);
  $('buyRows').replaceChildren();
  for (const entry of p.buy ?? []) addBuy(entry);
  $('priority').value = p.priority;
  $('labelformat').value = p.labels ?? labelFormats[0].id;
  invalidate();
}

export function exportOrders() {
  if (result) csv('QZ_Siparis.csv', orderCsvRows(result));
}

export function exportCuts() {
  if (result) csv('QZ_Imalat.csv', cutCsvRows(result));
}

export function exportLabels() {
  if (result) csv('QZ_Etiket.csv', labelCsvRows(result, $('project').value));
}
