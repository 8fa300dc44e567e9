// The document's elements and the two input tables: building their rows,
// reading them back, labelling the page, and the sample project.
import { setResult } from './state.js';
import { T } from './texts.js';
import { stopSearch } from './optimal.js';

export function $(id) {
  return document.getElementById(id);
}

const markupEscapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function esc(v) {
  return String(v).replace(/[&<>"']/g, (c) => markupEscapes[c]);
}

// A search under way was started on the inputs as they were: it ends too.
export function invalidate() {
  stopSearch();
  setResult(null);
  $('summary').classList.add('hidden');
  $('visual').classList.add('hidden');
}

export function label() {
  for (const el of document.querySelectorAll('[data-i]')) {
    el.textContent = (el.dataset.prefix ?? '') + T(Number(el.dataset.i)) + (el.dataset.suffix ?? '');
  }
}

// A row's fields carry the number of their accessible label in data-label, so
// a new row and a relabelled one get their labels from the same place.
function labelTableRow(tr) {
  for (const field of tr.querySelectorAll('[data-label]')) {
    field.setAttribute('aria-label', T(Number(field.dataset.label)));
  }
  tr.querySelector('button').textContent = T(30);
}

export function labelRows() {
  for (const tr of [...$('rows').rows, ...$('stockRows').rows]) labelTableRow(tr);
}

function tableTextField(value, text) {
  const field = document.createElement('input');
  field.type = 'text';
  field.value = String(value ?? '');
  field.dataset.label = text;
  field.addEventListener('input', invalidate);
  return field;
}

// Anything but exactly "45" or "90" (a stray blank, a degree sign) reads as 90.
export function cutAngle(value) {
  const text = String(value);
  return text === '45' || text === '90' ? text : '90';
}

function angleSelector(value, text) {
  const select = document.createElement('select');
  for (const angle of ['45', '90']) select.add(new Option(angle + '°', angle));
  select.value = cutAngle(value);
  select.dataset.label = text;
  select.addEventListener('change', invalidate);
  return select;
}

function deleteRowButton() {
  const button = document.createElement('button');
  button.type = 'button';
  button.addEventListener('click', () => {
    button.closest('tr').remove();
    invalidate();
  });
  return button;
}

function appendTableRow(body, controls) {
  const tr = document.createElement('tr');
  for (const control of [...controls, deleteRowButton()]) {
    const td = document.createElement('td');
    td.append(control);
    tr.append(td);
  }
  labelTableRow(tr);
  body.append(tr);
}

// v: code, position, part, length, quantity, left angle, right angle. The
// right angle falls back to the left one, the left one to 90.
export function addRow(v = []) {
  const [code, position, part, length, quantity] = [22, 11, 12, 59, 14].map((text, i) => tableTextField(v[i], text));
  const left = angleSelector(v[5] ?? 90, 85);
  const right = angleSelector(v[6] ?? v[5] ?? 90, 86);
  appendTableRow($('rows'), [code, position, part, length, left, right, quantity]);
}

export function addStock(v = []) {
  appendTableRow($('stockRows'), [22, 3, 73].map((text, i) => tableTextField(v[i], text)));
}

function rowFieldTexts(tr) {
  return [...tr.querySelectorAll('input')].map((field) => field.value.trim());
}

// An empty row's angles read as empty too, so that a row counts as empty by
// what was typed, whatever its selectors show.
export function rows() {
  return [...$('rows').rows].map((tr) => {
    const texts = rowFieldTexts(tr);
    if (texts.every((t) => t === '')) return [...texts, '', ''];
    return [...texts, ...[...tr.querySelectorAll('select')].map((s) => s.value)];
  });
}

export function stockRows() {
  return [...$('stockRows').rows].map(rowFieldTexts);
}

export function sample() {
  $('stockRows').replaceChildren();
  $('stock').value = '6000';
  $('kerf').value = '6';
  $('project').value = T(60);
  $('priority').value = 'best';
  addStock(['T64 F 01', '6000', '10']);
  addStock(['T64 F 01', '6500', '50']);
  addStock(['T64 F 01', '5000', '100']);
  $('rows').replaceChildren();
  addRow(['T64 F 01', 'D01', T(61), '1000', '200', '45']);
  addRow(['T64 F 01', 'D01', T(62), '500', '200', '45']);
  addRow(['T64 F 01', 'D04', T(61), '1250', '100', '90']);
  addRow(['T64 F 01', 'D04', T(62), '2580', '100', '90', '45']);
  $('paste').value = '';
  $('error').textContent = '';
  invalidate();
}
