// Drawing a plan: title, totals, order table, colour legend and one scaled strip per pattern.
import { $, esc } from './dom.js';
import { T, fill } from './texts.js';
import { fmt, fmtMm, fmtMetres } from './format.js';
import { drawQuality } from './quality.js';
import { drawLabels } from './labels.js';
import { offcutColor, keptRemnants, isKept, offcutStats, drawOffcuts } from './offcuts.js';
import { drawPurchaseList } from './purchase.js';

const palette = [
  '#ef7777', '#79b4f1', '#82cc8b', '#ff9d40', '#c5a1ed',
  '#72d5d0', '#e8a3bf', '#d8b18a', '#a2b8c8', '#d9d36b',
];
const remnantColor = '#b0bec5';
// Hatching sets the trims apart from pieces, remnants and offcuts alike.
const trimColor = 'repeating-linear-gradient(45deg, #8fa3ad 0 2px, #f1f4f5 2px 7px)';

// Positions D1 to D10 (leading zeros allowed) take the palette; any other gets a stable hashed hue.
export function color(p) {
  const numbered = /^[dD]([0-9]+)$/.exec(p);
  if (numbered) {
    const k = Number(numbered[1]);
    if (k >= 1 && k <= 10) return palette[k - 1];
  }
  let h = 0;
  for (const ch of p) h = (h * 31 + ch.charCodeAt(0)) % 4294967296;
  return `hsl(${h % 360} 65% 70%)`;
}

// Whether the plan's bars are trimmed: the saw's terms are on and a trim is set.
export function trimmed(r) {
  return (r.trimFront ?? 0) + (r.trimEnd ?? 0) > 0;
}

function sumOf(list, value) {
  return list.reduce((total, item) => total + value(item), 0);
}

function drawStats(r) {
  const net = sumOf(r.orders, (o) => o.net);
  const used = sumOf(r.orders, (o) => o.bars * o.S);
  const rem = sumOf(r.orders, (o) => o.rem);
  const boxes = [
    [31, fmt(r.totalBars)],
    [32, fmt(r.totalPieces)],
    [33, fmt(r.patterns.length)],
    [34, fmt((net / used) * 100) + ' %'],
    [35, fmtMetres(rem) + ' m'],
    ...(trimmed(r) ? [[131, fmtMetres(sumOf(r.orders, (o) => o.trims)) + ' m']] : []),
    ...(r.offcuts ? offcutStats(r) : []),
  ];
  return boxes.map(([n, value]) => `<div class="stat">${T(n)}<b>${value}</b></div>`).join('');
}

// With trims, a row's bars are its net, kerf, trims and remnant.
function drawOrder(o, withTrims) {
  const cells = [
    esc(o.code), fmtMm(o.S), o.bars, o.inventory, o.purchase,
    fmtMetres(o.net), fmtMm(o.cut), ...(withTrims ? [fmtMm(o.trims)] : []), fmtMetres(o.rem), 'OK',
  ];
  return `<tr>${cells.map((c) => `<td>${c}</td>`).join('')}</tr>`;
}

function drawLegend(r) {
  const positions = new Set();
  for (const p of r.patterns) for (const t of p.parts) positions.add(t.poz);
  const swatch = (text, background) => `<span style="background:${background}">${text}</span>`;
  const offcut = r.offcuts ? swatch(T(116), offcutColor) : '';
  const trim = trimmed(r) ? swatch(T(130), trimColor) : '';
  return [...positions].map((poz) => swatch(esc(poz), color(poz))).join('') + swatch(T(36), remnantColor) + offcut + trim;
}

function drawPiece(t, p, K) {
  const width = ((t.L + K) / p.S) * 100;
  const length = fmtMm(t.L);
  return `<div class="seg angle${t.angle}" style="width:${width}%;background:${color(t.poz)}"`
    + ` title="${esc(t.poz)} / ${length} mm">`
    + `<span class="anglelabel angleleft">${t.angle}°</span>`
    + `<span class="cutcenter"><span>${esc(t.poz)}</span><span>${length}</span></span>`
    + `<span class="anglelabel angleright">${t.right}°</span></div>`;
}

// A trim of no length, the other one set, is not drawn.
function drawTrim(length, p) {
  if (length === 0) return '';
  return `<div class="seg trim" style="width:${(length / p.S) * 100}%;background:${trimColor}"`
    + ` title="${T(130)} / ${fmtMm(length)} mm"></div>`;
}

// The bar as the saw takes it: front trim, pieces, remnant, end trim.
function drawStrip(p, r, kept) {
  const withTrims = trimmed(r);
  let segments = withTrims ? drawTrim(r.trimFront, p) : '';
  for (const t of p.parts) segments += drawPiece(t, p, r.K).repeat(t.n);
  if (p.rem !== 0) {
    const look = kept ? `class="seg offcut" style="width:${(p.rem / p.S) * 100}%;background:${offcutColor}"`
      : `class="seg" style="width:${(p.rem / p.S) * 100}%;background:${remnantColor}"`;
    segments += `<div ${look}>${fmtMm(p.rem)}</div>`;
  }
  if (withTrims) segments += drawTrim(r.trimEnd, p);
  return `<div class="strip">${segments}</div>`;
}

function drawDetails(p, r, kept) {
  const parts = p.parts.map((t) => `<b>${esc(t.poz)}</b> ${esc(t.part)}: ${fmtMm(t.L)} mm · `
    + `${t.angle}° / ${t.right}° × ${t.n} (${T(39)} ${t.n * p.count})`);
  const trims = trimmed(r) ? fill(132, { f: fmtMm(r.trimFront), e: fmtMm(r.trimEnd) }) + ' · ' : '';
  const lengths = `${T(40)}: ${fmtMm(p.S)} mm · ${T(41)}: ${fmtMm(p.net)} mm · `
    + `${T(42)}: ${fmtMm(p.kerf)} mm · ${trims}${T(43)}: ${fmtMm(p.rem)} mm / ${T(44)}`
    + (kept ? ` · <b class="kept">${T(123)}</b>` : '');
  return `<div class="details"><div>${parts.join(' \u00a0 | \u00a0 ')}</div><div>${lengths}</div></div>`;
}

function drawBlockContent(p, number, r) {
  const source = p.source === 'inventory' ? T(77) : T(78);
  const label = `${T(37)} ${number} · ${esc(p.code)} · ${fmtMm(p.S)} mm · ${source}`;
  const kept = isKept(keptOf(r), p);
  return `<div class="patternhead"><span>${label}</span><span class="badge">${p.count} ${T(38)}</span></div>`
    + drawStrip(p, r, kept) + drawDetails(p, r, kept);
}

// Plans of thousands of patterns: blocks are drawn a group at a time. A group
// far from view is one empty box as high as its blocks not yet laid out, and
// waits until it comes near the view or the page is printed: the browser
// styles, lays out and watches a tenth of the boxes. The first groups, and
// those near the view when the plan is drawn again, are drawn at once.
const blocksAtOnce = 30;
// The empty group's height in style.css counts on ten.
const blocksPerGroup = 10;
// Near is within 2000 px of the view; above it, one waiting block (219 px)
// further, so a group stays drawn while the first block after it is near.
const nearMargin = '2219px 0px 2000px';
// The plan drawn last: drawn again (in another language), its groups keep their places.
let drawnPlan = null;
// Per group of the drawn plan: whether it waits to be drawn.
let waiting = [];
// The groups near the view, as the browser last said.
// Blocks are about equally high, so after drawing again the same groups are in view.
let groupsNearView = new Set();
let groupWatch = null;

// The kept remnants of the plan last asked about, found once per plan, not per block.
let keptPlan = null;
let keptSet = null;

function keptOf(r) {
  if (r !== keptPlan) [keptPlan, keptSet] = [r, keptRemnants(r)];
  return keptSet;
}

const groupCount = (r) => Math.ceil(r.patterns.length / blocksPerGroup);

function drawGroupContent(r, group) {
  const end = Math.min((group + 1) * blocksPerGroup, r.patterns.length);
  let blocks = '';
  for (let k = group * blocksPerGroup; k < end; k++) {
    blocks += `<div class="pattern">${drawBlockContent(r.patterns[k], k + 1, r)}</div>`;
  }
  return blocks;
}

function fillGroup(box, group) {
  box.innerHTML = drawGroupContent(drawnPlan, group);
  waiting[group] = false;
}

// Groups of a plan drawn since may still be reported; they are gone.
function groupsSeen(entries) {
  for (const { target, isIntersecting } of entries) {
    if (!target.isConnected) continue;
    if (!isIntersecting) groupsNearView.delete(target.group);
    else {
      groupsNearView.add(target.group);
      if (waiting[target.group]) fillGroup(target, target.group);
    }
  }
}

// The new groups say for themselves whether they are near the view.
function watchGroups(boxes) {
  groupWatch?.disconnect();
  groupsNearView = new Set();
  if (boxes.length * blocksPerGroup <= blocksAtOnce) return;
  groupWatch ??= new IntersectionObserver(groupsSeen, { rootMargin: nearMargin });
  for (let group = 0; group < boxes.length; group++) {
    boxes[group].group = group;
    groupWatch.observe(boxes[group]);
  }
}

// Printing lays out every block: the whole plan is drawn in one step, as one
// parse of its markup costs less than one per group.
function fillAllBlocks() {
  if (waiting.some(Boolean)) drawBlocks(drawnPlan, () => true);
}

export function wirePlan() {
  addEventListener('beforeprint', fillAllBlocks);
}

// At start the blocks wait for the frame after the first unless they are in
// view then: the browser lays out those near the view in the first frame,
// with a style pass per segment for its container queries, about 20 ms of the
// start. A printout lays them out whenever it comes.
export function layOutBlocksAfterFirstFrame() {
  const patterns = $('patterns');
  const layOut = () => patterns.classList.remove('later');
  patterns.classList.add('later');
  requestAnimationFrame(() => {
    if (patterns.getBoundingClientRect().top < innerHeight) layOut();
    else setTimeout(layOut);
  });
  addEventListener('beforeprint', layOut, { once: true });
}

// A last group of fewer blocks says how many, for its height while it waits.
function drawGroup(r, group, now) {
  const count = Math.min(blocksPerGroup, r.patterns.length - group * blocksPerGroup);
  const blocks = count < blocksPerGroup ? ` style="--blocks:${count}"` : '';
  return `<div class="patterngroup"${blocks}>${now ? drawGroupContent(r, group) : ''}</div>`;
}

function drawBlocks(r, now) {
  const patterns = $('patterns');
  waiting = Array.from({ length: groupCount(r) }, (_, group) => !now(group));
  patterns.innerHTML = waiting.map((wait, group) => drawGroup(r, group, !wait)).join('');
  watchGroups(patterns.children);
}

const drawnAtOnce = (group) => group * blocksPerGroup < blocksAtOnce || groupsNearView.has(group);

// Drawn anew in their own elements, blocks keep the height the browser remembers for them out of view.
function redrawGroup(box, group) {
  const blocks = box.children;
  for (let i = 0; i < blocks.length; i++) {
    const k = group * blocksPerGroup + i;
    blocks[i].innerHTML = drawBlockContent(drawnPlan.patterns[k], k + 1, drawnPlan);
  }
}

// Groups near the view are drawn anew at once, the others emptied until they come near it.
function redrawBlocks() {
  const boxes = $('patterns').children;
  for (let group = 0; group < boxes.length; group++) {
    const box = boxes[group];
    if (drawnAtOnce(group)) {
      if (waiting[group]) fillGroup(box, group);
      else redrawGroup(box, group);
    } else if (!waiting[group]) {
      box.replaceChildren();
      waiting[group] = true;
    }
  }
}

export function render(r) {
  $('summary').classList.remove('hidden');
  $('visual').classList.remove('hidden');
  $('resultTitle').textContent = '02 / ' + $('project').value + ' — ' + T(18);
  $('stats').innerHTML = drawStats(r);
  drawQuality(r, $('priority').value);
  const withTrims = trimmed(r);
  $('trimsHead').classList.toggle('hidden', !withTrims);
  $('orders').innerHTML = r.orders.map((o) => drawOrder(o, withTrims)).join('');
  drawPurchaseList(r);
  drawOffcuts(r);
  $('legend').innerHTML = drawLegend(r);
  if (r === drawnPlan && $('patterns').children.length === groupCount(r)) redrawBlocks();
  else drawBlocks(r, drawnAtOnce);
  drawnPlan = r;
  drawLabels(r);
}
