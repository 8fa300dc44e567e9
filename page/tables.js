// The three input tables: building their rows,
// reading them back, labelling the page, and the sample project.
import { lang, setResult } from './state.js';
import { T } from './texts.js';
import { $ } from './dom.js';
import { stopSearch } from './optimal.js';

// A search under way was started on the inputs as they were: it ends too.
export function invalidate() {
  stopSearch();
  setResult(null);
  $('summary').classList.add('hidden');
  $('visual').classList.add('hidden');
  $('labelview').classList.add('hidden');
}

export function label() {
  for (const el of document.querySelectorAll('[data-i]')) {
    el.textContent = (el.dataset.prefix ?? '') + T(Number(el.dataset.i)) + (el.dataset.suffix ?? '');
  }
}

// A row's fields carry the number of their accessible label in data-label, so
// a new row and a relabelled one get their labels from the same place.
function labelTableRow(tr) {
  for (const td of tr.cells) {
    const control = td.firstChild;
    if (control.dataset.label) control.setAttribute('aria-label', T(Number(control.dataset.label)));
    else control.textContent = T(30);
  }
}

// Rows far from view have no fields to relabel: they take the current
// language's labels when they are built.
export function labelRows() {
  for (const tr of [...$('rows').rows, ...$('stockRows').rows, ...$('buyRows').rows]) if (!tr.values) labelTableRow(tr);
}

function tableTextField(text) {
  const field = document.createElement('input');
  field.type = 'text';
  field.dataset.label = text;
  return field;
}

// Anything but exactly "45" or "90" (a stray blank, a degree sign) reads as 90.
export function cutAngle(value) {
  const text = String(value);
  return text === '45' || text === '90' ? text : '90';
}

function angleSelector(text) {
  const select = document.createElement('select');
  for (const angle of ['45', '90']) select.add(new Option(angle + '°', angle, angle === '90'));
  select.dataset.label = text;
  return select;
}

// Its options are relabelled with the page, as they are marked with their text numbers.
function priceUnitSelector(text) {
  const select = document.createElement('select');
  for (const [per, n] of [['bar', 144], ['m', 145]]) {
    const option = new Option(T(n), per, per === 'bar');
    option.dataset.i = n;
    select.add(option);
  }
  select.dataset.label = text;
  return select;
}

function deleteRowButton() {
  const button = document.createElement('button');
  button.type = 'button';
  return button;
}

// Rows are clones of one labelled row per table and language: thousands of
// rows from a project file or a paste cost a clone and their values each.
const rowTemplates = new Map();

function tableRow(table, cells) {
  const key = `${table} ${lang}`;
  if (!rowTemplates.has(key)) {
    const tr = document.createElement('tr');
    for (const control of [...cells(), deleteRowButton()]) tr.insertCell().append(control);
    labelTableRow(tr);
    rowTemplates.set(key, tr);
  }
  return rowTemplates.get(key).cloneNode(true);
}

const cutCells = () => [
  ...[22, 11, 12, 59].map(tableTextField),
  angleSelector(85),
  angleSelector(86),
  tableTextField(14),
];
const stockCells = () => [22, 3, 73].map(tableTextField);
const buyCells = () => [...[22, 141, 142].map(tableTextField), priceUnitSelector(143)];

// Where the five texts of a cut row stand among its cells: the quantity after the angles.
const cutTextCells = [0, 1, 2, 3, 6];

function fieldText(v) {
  return String(v ?? '');
}

// What the fields of a new cut row hold, v read by the fall-backs of addRow:
// the five texts as a text field keeps them (without line breaks), then the
// left and the right angle.
function cutValues(v) {
  const angles = [cutAngle(v[5] ?? 90), cutAngle(v[6] ?? v[5] ?? 90)];
  return [lineText(v[0]), lineText(v[1]), lineText(v[2]), lineText(v[3]), lineText(v[4]), ...angles];
}

function lineText(v) {
  const text = fieldText(v);
  return text.includes('\n') || text.includes('\r') ? text.replace(/[\r\n]/g, '') : text;
}

// A new field's text is set as its default: the same on screen and in value,
// and cheaper than value itself.
function cutRow(values) {
  const tr = tableRow('rows', cutCells);
  const cells = tr.cells;
  cutTextCells.forEach((cell, i) => (cells[cell].firstChild.defaultValue = values[i]));
  cells[4].firstChild.value = values[5];
  cells[5].firstChild.value = values[6];
  return tr;
}

// Rows far from the cut table's view are bare rows that hold their values
// (tr.values) until they come near it: a list of thousands of rows costs its
// fields only for the few in view. A run of such rows is laid out as one box:
// its lead is as high as the run's tr.span rows, the others are not shown.
function unbuiltCutRow(values) {
  const tr = document.createElement('tr');
  tr.values = values;
  return tr;
}

function leadRun(tr, span) {
  tr.className = 'unbuilt';
  tr.span = span;
  tr.style.setProperty('--span', span);
}

// Each run of unbuilt rows among new rows gets its lead.
function leadRuns(trs) {
  for (let k = 0, end; k < trs.length; k = end) {
    end = k + 1;
    if (!trs[k].values) continue;
    while (end < trs.length && trs[end].values) end++;
    leadRun(trs[k], end - k);
  }
}

// Builds the unbuilt row i; the rest of its run, before and after it, stays a run.
function buildRow(body, i) {
  const tr = body.rows[i];
  let lead = i;
  while (!body.rows[lead].span) lead--;
  const end = lead + body.rows[lead].span;
  if (lead < i) leadRun(body.rows[lead], i - lead);
  if (i + 1 < end) leadRun(body.rows[i + 1], end - i - 1);
  tr.replaceWith(cutRow(tr.values));
}

// Rows built on each side of those in view, so that scrolling and moving the
// focus from row to row reach built rows before the next frame.
const buildMargin = 20;
// The rows (by index) near the view when last looked; new rows there are built
// at once. The range runs past the table's end, so that rows added below a
// short list are built with it instead of in a second layout.
let rowsNearView = { first: 0, last: 2 * buildMargin };

// Every row is as high as a built one, so the rows in view follow from the scroll position.
function buildNearView(body) {
  const count = body.rows.length;
  // The page's content may have been replaced by a notice (the host gone).
  if (count === 0 || !body.isConnected) return;
  const view = body.closest('.scroll');
  const box = body.getBoundingClientRect();
  const height = box.height / count;
  const top = view.getBoundingClientRect().top - box.top;
  const first = Math.max(Math.floor(top / height) - buildMargin, 0);
  // A short list's view is as high as its rows; the rows added to it fill the view up to its maximum.
  const shown = Math.max(view.clientHeight, parseFloat(getComputedStyle(view).maxHeight) || 0);
  rowsNearView = { first, last: Math.ceil((top + shown) / height) + buildMargin };
  const last = Math.min(rowsNearView.last, count - 1);
  for (let i = first; i <= last; i++) if (body.rows[i].values) buildRow(body, i);
}

// Rows come near the view by scrolling, or by rows added, removed or replaced
// around them: a change of the table's size is seen after its layout and
// before it is painted.
export function buildRowsInView() {
  const body = $('rows');
  body.closest('.scroll').addEventListener('scroll', () => buildNearView(body), { passive: true });
  new ResizeObserver(() => buildNearView(body)).observe(body);
}

function stockRow(v) {
  const tr = tableRow('stockRows', stockCells);
  for (let i = 0; i < 3; i++) tr.cells[i].firstChild.defaultValue = fieldText(v[i]);
  return tr;
}

export function addRow(v = []) {
  $('rows').append(cutRow(cutValues(v)));
}

// Many rows at once, put in place in one step; only those near the view get their fields now.
export function addRows(list) {
  const body = $('rows');
  const start = body.rows.length;
  const added = list.map((v, k) => {
    const values = cutValues(v);
    const near = start + k >= rowsNearView.first && start + k <= rowsNearView.last;
    return near ? cutRow(values) : unbuiltCutRow(values);
  });
  leadRuns(added);
  const fragment = document.createDocumentFragment();
  for (const tr of added) fragment.append(tr);
  body.append(fragment);
}

export function addStock(v = []) {
  $('stockRows').append(stockRow(v));
}

// A unit that is no option's value leaves none chosen, and reads as none.
function buyRow(v) {
  const tr = tableRow('buyRows', buyCells);
  for (let i = 0; i < 3; i++) tr.cells[i].firstChild.defaultValue = fieldText(v[i]);
  if (v[3]) tr.cells[3].firstChild.value = v[3];
  return tr;
}

export function addBuy(v = []) {
  $('buyRows').append(buyRow(v));
}

// Edits and deletions are handled once per table, for every row it will hold.
export function wireTable(body) {
  body.addEventListener('input', (event) => {
    if (event.target.tagName === 'INPUT') invalidate();
  });
  body.addEventListener('change', (event) => {
    if (event.target.tagName === 'SELECT') invalidate();
  });
  body.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    button.closest('tr').remove();
    invalidate();
  });
}

function cellTexts(tr, cells) {
  return cells.map((cell) => tr.cells[cell].firstChild.value.trim());
}

function cutRowValues(tr) {
  if (!tr.values) return [...cellTexts(tr, cutTextCells), tr.cells[4].firstChild.value, tr.cells[5].firstChild.value];
  return [...tr.values.slice(0, 5).map((t) => t.trim()), ...tr.values.slice(5)];
}

// An empty row's angles read as empty too, so that a row counts as empty by
// what was typed, whatever its selectors show.
export function rows() {
  return Array.from($('rows').rows, (tr) => {
    const values = cutRowValues(tr);
    return values.slice(0, 5).every((t) => t === '') ? ['', '', '', '', '', '', ''] : values;
  });
}

const stockTextCells = [0, 1, 2];

export function stockRows() {
  return Array.from($('stockRows').rows, (tr) => cellTexts(tr, stockTextCells));
}

const buyTextCells = [0, 1, 2];

function buyRowValues(tr) {
  const [code, length, price] = cellTexts(tr, buyTextCells);
  return [code, length, price, price === '' ? '' : tr.cells[3].firstChild.value];
}

// The buyable lengths as a job and a project take them, [code, length, price,
// unit], a row without a price without a unit: none unless a row is filled,
// else every row, so that a message names a row by its place in the table.
export function buyRows() {
  const values = Array.from($('buyRows').rows, buyRowValues);
  return values.some((row) => row.some((text) => text !== '')) ? values : [];
}

// The sample project; its rows as the tables read them back, so that its job
// is also what a run reads from the page once it is loaded.
export function sampleProject() {
  return {
    project: T(60),
    job: {
      rows: [
        ['T64 F 01', 'D01', T(61), '1000', '200', '45'],
        ['T64 F 01', 'D01', T(62), '500', '200', '45'],
        ['T64 F 01', 'D04', T(61), '1250', '100', '90'],
        ['T64 F 01', 'D04', T(62), '2580', '100', '90', '45'],
      ].map(cutValues),
      stock: '6000',
      kerf: '6',
      stockRows: [
        ['T64 F 01', '6000', '10'],
        ['T64 F 01', '6500', '50'],
        ['T64 F 01', '5000', '100'],
      ],
      priority: 'best',
    },
  };
}

export function sample() {
  const { project, job } = sampleProject();
  $('stockRows').replaceChildren();
  $('stock').value = job.stock;
  $('kerf').value = job.kerf;
  $('project').value = project;
  $('priority').value = job.priority;
  for (const row of job.stockRows) addStock(row);
  $('rows').replaceChildren();
  for (const row of job.rows) addRow(row);
  $('paste').value = '';
  $('error').textContent = '';
  invalidate();
}
