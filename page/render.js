// Drawing a plan: title, totals, order table, colour legend and one scaled strip per pattern.
import { $, esc } from './tables.js';
import { T } from './texts.js';
import { fmt, fmtMm, fmtMetres } from './format.js';
import { drawQuality } from './quality.js';

const palette = [
  '#ef7777', '#79b4f1', '#82cc8b', '#ff9d40', '#c5a1ed',
  '#72d5d0', '#e8a3bf', '#d8b18a', '#a2b8c8', '#d9d36b',
];
const remnantColor = '#b0bec5';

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
  ];
  return boxes.map(([n, value]) => `<div class="stat">${T(n)}<b>${value}</b></div>`).join('');
}

function drawOrder(o) {
  const cells = [
    esc(o.code), fmtMm(o.S), o.bars, o.inventory, o.purchase,
    fmtMetres(o.net), fmtMm(o.cut), fmtMetres(o.rem), 'OK',
  ];
  return `<tr>${cells.map((c) => `<td>${c}</td>`).join('')}</tr>`;
}

function drawLegend(r) {
  const positions = new Set();
  for (const p of r.patterns) for (const t of p.parts) positions.add(t.poz);
  const swatch = (text, background) => `<span style="background:${background}">${text}</span>`;
  return [...positions].map((poz) => swatch(esc(poz), color(poz))).join('') + swatch(T(36), remnantColor);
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

function drawStrip(p, K) {
  let segments = '';
  for (const t of p.parts) segments += drawPiece(t, p, K).repeat(t.n);
  if (p.rem !== 0) {
    segments += `<div class="seg" style="width:${(p.rem / p.S) * 100}%;background:${remnantColor}">`
      + `${fmtMm(p.rem)}</div>`;
  }
  return `<div class="strip">${segments}</div>`;
}

function drawDetails(p) {
  const parts = p.parts.map((t) => `<b>${esc(t.poz)}</b> ${esc(t.part)}: ${fmtMm(t.L)} mm · `
    + `${t.angle}° / ${t.right}° × ${t.n} (${T(39)} ${t.n * p.count})`);
  const lengths = `${T(40)}: ${fmtMm(p.S)} mm · ${T(41)}: ${fmtMm(p.net)} mm · `
    + `${T(42)}: ${fmtMm(p.kerf)} mm · ${T(43)}: ${fmtMm(p.rem)} mm / ${T(44)}`;
  return `<div class="details"><div>${parts.join(' \u00a0 | \u00a0 ')}</div><div>${lengths}</div></div>`;
}

function drawBlockContent(p, number, K) {
  const source = p.source === 'inventory' ? T(77) : T(78);
  const label = `${T(37)} ${number} · ${esc(p.code)} · ${fmtMm(p.S)} mm · ${source}`;
  return `<div class="patternhead"><span>${label}</span><span class="badge">${p.count} ${T(38)}</span></div>`
    + drawStrip(p, K) + drawDetails(p);
}

// Plans of thousands of patterns: a block far from view is drawn empty and
// waits, holding its pattern, until it comes near the view or the page is
// printed. The first blocks, and those near the view when the plan is drawn
// again, are drawn at once.
const blocksAtOnce = 30;
// Waiting blocks are watched a group at a time, through the first block of
// each group: the browser checks a tenth of the blocks. A group in view has
// its first block, or the next group's, within the margin as long as its
// blocks average under 450 px (an empty one is 219 px).
const blocksPerGroup = 10;
const nearMargin = '2000px 0px';
// The plan drawn last: drawn again (in another language), its blocks keep their places.
let drawnPlan = null;
// Per block of the drawn plan: its pattern while it waits, else null.
let waiting = [];
// The groups whose first block is near the view, as the browser last said.
// Blocks are about equally high, so after drawing again the same groups are in view.
let groupsNearView = new Set();
let groupWatch = null;

const groupOf = (k) => Math.floor(k / blocksPerGroup);

// A group is drawn when its first block or the next group's comes near the view.
const nearView = (k) => groupsNearView.has(groupOf(k)) || groupsNearView.has(groupOf(k) + 1);

function fillBlock(block, k) {
  block.innerHTML = drawBlockContent(waiting[k], k + 1, drawnPlan.K);
  waiting[k] = null;
}

function fillGroup(group) {
  const blocks = $('patterns').children;
  const end = Math.min((group + 1) * blocksPerGroup, waiting.length);
  for (let k = Math.max(group * blocksPerGroup, 0); k < end; k++) if (waiting[k]) fillBlock(blocks[k], k);
}

// A group's first block comes near the view: that group and the one before it
// are drawn. Blocks of a plan drawn since may still be reported; they are gone.
function groupsSeen(entries) {
  for (const { target, isIntersecting } of entries) {
    if (!target.isConnected) continue;
    const group = groupOf(target.number - 1);
    if (!isIntersecting) groupsNearView.delete(group);
    else {
      groupsNearView.add(group);
      fillGroup(group - 1);
      fillGroup(group);
    }
  }
}

// The new blocks say for themselves whether they are near the view.
function watchGroups(blocks) {
  groupWatch?.disconnect();
  groupsNearView = new Set();
  if (blocks.length <= blocksAtOnce) return;
  groupWatch ??= new IntersectionObserver(groupsSeen, { rootMargin: nearMargin });
  for (let k = 0; k < blocks.length; k += blocksPerGroup) {
    blocks[k].number = k + 1;
    groupWatch.observe(blocks[k]);
  }
}

// Printing lays out every block: the whole plan is drawn in one step, as one
// parse of its markup costs less than one per block.
function fillAllBlocks() {
  if (waiting.some(Boolean)) drawBlocks(drawnPlan, () => true);
}

export function wirePlan() {
  addEventListener('beforeprint', fillAllBlocks);
}

function drawBlocks(r, now) {
  const patterns = $('patterns');
  patterns.innerHTML = r.patterns.map((p, k) => `<div class="pattern">${now(k) ? drawBlockContent(p, k + 1, r.K) : ''}</div>`).join('');
  waiting = r.patterns.map((p, k) => (now(k) ? null : p));
  watchGroups(patterns.children);
}

// Blocks near the view are drawn anew at once, the others emptied until they come near it.
function redrawBlocks(r) {
  const blocks = $('patterns').children;
  for (let k = 0; k < blocks.length; k++) {
    const drawn = !waiting[k];
    waiting[k] = r.patterns[k];
    if (k < blocksAtOnce || nearView(k)) fillBlock(blocks[k], k);
    else if (drawn) blocks[k].replaceChildren();
  }
}

export function render(r) {
  $('summary').classList.remove('hidden');
  $('visual').classList.remove('hidden');
  $('resultTitle').textContent = '02 / ' + $('project').value + ' — ' + T(18);
  $('stats').innerHTML = drawStats(r);
  drawQuality(r, $('priority').value);
  $('orders').innerHTML = r.orders.map(drawOrder).join('');
  $('legend').innerHTML = drawLegend(r);
  if (r === drawnPlan && $('patterns').children.length === r.patterns.length) redrawBlocks(r);
  else drawBlocks(r, (k) => k < blocksAtOnce || nearView(k));
  drawnPlan = r;
}
