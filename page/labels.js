// Piece labels: one per cut piece of the plan, in cutting order, laid out on
// the pages of a few common label formats for the browser's print, and the
// rows of the label CSV for the label printers' own programs. Each piece is
// known by its reference, its position and its running number within the
// position in cutting order: the same for the same plan, and printed as a
// Code 128 symbol beside the text.
import { result } from './state.js';
import { T, fill } from './texts.js';
import { fmt, fmtMm } from './format.js';
import { $, esc } from './dom.js';
import { barcodeText, barcodeSvg } from './barcode.js';

// Sizes in millimetres: the page, its columns and rows of labels, one label,
// and the gap between columns. The grid stands in the middle of the page, as
// the sheets are cut. The order of the selector; the first is the default.
export const labelFormats = [
  { id: 'a4-3x8', page: [210, 297], grid: [3, 8], size: [70, 37], gap: 0 },
  { id: 'a4-3x7', page: [210, 297], grid: [3, 7], size: [70, 42.3], gap: 0 },
  { id: 'a4-2x7', page: [210, 297], grid: [2, 7], size: [99.1, 38.1], gap: 2.5 },
  { id: 'roll-62', page: [62, 40], grid: [1, 1], size: [62, 40], gap: 0 },
  { id: 'label-100x50', page: [100, 50], grid: [1, 1], size: [100, 50], gap: 0 },
];

// A project file's value, or the default for none or one this page does not know.
export function labelFormatOf(id) {
  return labelFormats.find((f) => f.id === id) ?? labelFormats[0];
}

const labelsPerPage = (format) => format.grid[0] * format.grid[1];

// Every piece of the plan in cutting order: pattern by pattern, bar by bar,
// and along each bar as its strip is drawn; each with its running number
// within its position.
function pieceLabels(plan) {
  const pieces = [];
  const inPosition = new Map();
  plan.patterns.forEach((p, k) => {
    for (let bar = 1; bar <= p.count; bar++) {
      for (const t of p.parts) {
        for (let i = 0; i < t.n; i++) {
          const ordinal = (inPosition.get(t.poz) ?? 0) + 1;
          inPosition.set(t.poz, ordinal);
          pieces.push({ p, number: k + 1, bar, t, ordinal });
        }
      }
    }
  });
  return pieces;
}

const piecesPerBar = (p) => p.parts.reduce((n, t) => n + t.n, 0);

// Where each pattern's pieces begin in cutting order, how many there are, and
// how many pieces of each of its positions come before it: the view finds a
// page's pieces from these, and never lists the pieces of a plan that may
// hold millions.
function cuttingIndex(plan) {
  let total = 0;
  const inPosition = new Map();
  const starts = [];
  const positionsBefore = plan.patterns.map((p) => {
    starts.push(total);
    total += p.count * piecesPerBar(p);
    const before = new Map(p.parts.map((t) => [t.poz, inPosition.get(t.poz) ?? 0]));
    for (const t of p.parts) inPosition.set(t.poz, (inPosition.get(t.poz) ?? 0) + p.count * t.n);
    return before;
  });
  return { starts, total, positionsBefore };
}

// The running number within its position of the piece at place `place` of
// part k of a bar of pattern p: the pieces of the position in the patterns
// before, in the bars before, and on this bar before it.
function ordinalAt(p, before, bar, k, place) {
  const { poz } = p.parts[k];
  let onBar = 0;
  let earlier = 0;
  p.parts.forEach((t, j) => {
    if (t.poz !== poz) return;
    onBar += t.n;
    if (j < k) earlier += t.n;
  });
  return before.get(poz) + (bar - 1) * onBar + earlier + place + 1;
}

// The piece at place i of the cutting order, as pieceLabels gives it.
function pieceAt(plan, { starts, positionsBefore }, i) {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= i) low = middle;
    else high = middle - 1;
  }
  const p = plan.patterns[low];
  const perBar = piecesPerBar(p);
  let place = (i - starts[low]) % perBar;
  const bar = Math.floor((i - starts[low]) / perBar) + 1;
  for (const [k, t] of p.parts.entries()) {
    if (place < t.n) return { p, number: low + 1, bar, t, ordinal: ordinalAt(p, positionsBefore[low], bar, k, place) };
    place -= t.n;
  }
}

const pieceReference = ({ t, ordinal }) => `${barcodeText(t.poz)}-${ordinal}`;

export function labelCsvRows(plan, project) {
  const head = [106, 11, 10, 12, 55, 85, 86, 37, 107, 54, 2, 135].map(T);
  const body = pieceLabels(plan).map((piece, i) => {
    const { p, number, bar, t } = piece;
    return [
      i + 1, t.poz, p.code, t.part, fmtMm(t.L), t.angle + '°', t.right + '°', number, bar, p.count, project,
      pieceReference(piece),
    ];
  });
  return [head, ...body];
}

// The piece drawn with its ends as cut, the long side below: a 45° end slants in towards the top.
function drawEnds(t) {
  return `<span class="labelangle">${t.angle}°</span>`
    + `<span class="labelpiece end${t.angle}-${t.right}"></span>`
    + `<span class="labelangle">${t.right}°</span>`;
}

// The reference stands beside its symbol, in the same characters.
function drawCode(piece) {
  const reference = pieceReference(piece);
  return `<span class="labelcode">${barcodeSvg(reference)}<b class="labelref">${esc(reference)}</b></span>`;
}

function drawLabel(piece, project) {
  const { p, number, bar, t } = piece;
  return `<div class="piecelabel"><b class="labelpoz">${esc(t.poz)}</b>`
    + `<b class="labellength">${fmtMm(t.L)} mm</b>`
    + `<span class="labelpart">${esc(p.code)} · ${esc(t.part)}</span>`
    + `<span class="labelends">${drawEnds(t)}</span>`
    + `<span class="labelbar">${T(37)} ${number} · ${fill(105, { k: bar, count: p.count })}</span>`
    + `<span class="labelproject">${project}</span>${drawCode(piece)}</div>`;
}

// Plans of thousands of pieces: pages are drawn a group at a time, as the
// pattern blocks are. A group far from view is one empty box, and is drawn
// when it comes near the view or the page is printed. Its height is set,
// drawn or not, by the number of its pages: pages of 40 mm each laid out in
// whole layout units added up to 141 px less over 10,000 pages than their
// sum. A group holds about one A4 sheet of labels.
const labelsPerGroup = 24;
// The groups drawn at once: the first sheets, the view at start.
const groupsAtOnce = 2;
const nearLabels = '2000px 0px';

let shown = { plan: null, format: null, starts: [], total: 0, positionsBefore: [] };
let waitingGroups = [];
let labelGroupsNear = new Set();
let labelWatch = null;

const pagesPerGroup = (format) => Math.max(1, Math.floor(labelsPerGroup / labelsPerPage(format)));

function drawLabelGroup(group) {
  const { plan, format, total } = shown;
  const perPage = labelsPerPage(format);
  const project = esc($('project').value);
  const first = group * pagesPerGroup(format) * perPage;
  const end = Math.min(first + pagesPerGroup(format) * perPage, total);
  let pages = '';
  for (let start = first; start < end; start += perPage) {
    let labels = '';
    for (let i = start; i < Math.min(start + perPage, end); i++) labels += drawLabel(pieceAt(plan, shown, i), project);
    pages += `<div class="labelpage">${labels}</div>`;
  }
  return pages;
}

function fillLabelGroup(box, group) {
  box.innerHTML = drawLabelGroup(group);
  waitingGroups[group] = false;
}

function emptyLabelGroup(box, group) {
  box.replaceChildren();
  waitingGroups[group] = true;
}

function labelGroupsSeen(entries) {
  for (const { target, isIntersecting } of entries) {
    if (!target.isConnected) continue;
    if (!isIntersecting) labelGroupsNear.delete(target.group);
    else {
      labelGroupsNear.add(target.group);
      if (waitingGroups[target.group]) fillLabelGroup(target, target.group);
    }
  }
}

function watchLabelGroups(boxes) {
  labelWatch ??= new IntersectionObserver(labelGroupsSeen, { rootMargin: nearLabels });
  labelWatch.disconnect();
  labelGroupsNear = new Set();
  for (let group = 0; group < boxes.length; group++) {
    boxes[group].group = group;
    labelWatch.observe(boxes[group]);
  }
}

// The page geometry of the format, for the style sheet.
function formatStyle(format) {
  const [width, height] = format.page;
  const [columns, rows] = format.grid;
  const [labelWidth, labelHeight] = format.size;
  return `--page-width:${width}mm;--page-height:${height}mm;--columns:${columns};--rows:${rows};`
    + `--label-width:${labelWidth}mm;--label-height:${labelHeight}mm;--gap:${format.gap}mm`;
}

function showLabelCount() {
  const { format, total } = shown;
  const pages = Math.ceil(total / labelsPerPage(format));
  $('labelcount').textContent = fill(109, { labels: fmt(total), pages: fmt(pages) });
}

// A last group of fewer pages says how many.
function drawLabelBoxes(now) {
  const { format, total } = shown;
  const pages = Math.ceil(total / labelsPerPage(format));
  const perGroup = pagesPerGroup(format);
  const sheets = $('labelsheets');
  sheets.className = format.id;
  sheets.style.cssText = formatStyle(format) + `;--group-pages:${perGroup}`;
  waitingGroups = Array.from({ length: Math.ceil(pages / perGroup) }, (_, group) => !now(group));
  sheets.innerHTML = waitingGroups.map((wait, group) => {
    const left = Math.min(perGroup, pages - group * perGroup);
    const style = left < perGroup ? ` style="--pages:${left}"` : '';
    return `<div class="labelgroup"${style}>${wait ? '' : drawLabelGroup(group)}</div>`;
  }).join('');
  watchLabelGroups(sheets.children);
}

const drawnFirst = (group) => group < groupsAtOnce;

// Drawn again (in another language), groups near the view are drawn anew at
// once and the others emptied until they come near it.
function redrawLabelGroups() {
  const boxes = $('labelsheets').children;
  for (let group = 0; group < boxes.length; group++) {
    if (drawnFirst(group) || labelGroupsNear.has(group)) fillLabelGroup(boxes[group], group);
    else if (!waitingGroups[group]) emptyLabelGroup(boxes[group], group);
  }
}

const labelsOn = () => document.body.classList.contains('labelmode');

// Called whenever a plan is drawn; labels are made only while they are shown.
export function drawLabels(plan) {
  $('labelview').classList.remove('hidden');
  if (!labelsOn()) return;
  const format = labelFormatOf($('labelformat').value);
  if (plan === shown.plan && format === shown.format) redrawLabelGroups();
  else {
    shown = { plan, format, ...cuttingIndex(plan) };
    drawLabelBoxes(drawnFirst);
  }
  showLabelCount();
}

export function toggleLabels() {
  const on = document.body.classList.toggle('labelmode');
  labelLabelView();
  if (on && result) drawLabels(result);
}

export function redrawLabels() {
  if (result) drawLabels(result);
}

// The toggle says where it leads, in the current language.
export function labelLabelView() {
  const on = labelsOn();
  $('labels').setAttribute('aria-pressed', String(on));
  $('labels').textContent = T(on ? 97 : 96);
}

// Printing lays out every label: all of them are drawn in one step, as one
// parse of their markup costs less than one per group.
function fillAllLabels() {
  if (labelsOn() && waitingGroups.some(Boolean)) drawLabelBoxes(() => true);
}

export function wireLabels() {
  addEventListener('beforeprint', fillAllLabels);
}
