// The run flow behind the optimise button, the language switch, the wiring of
// every control and the start-up of the page.
import { lang, result, setLang, setResult } from './state.js';
import { T } from './texts.js';
import { init, setMessages, jobInput, optimize, prepareCollation } from './engine.js';
import { $ } from './dom.js';
import {
  addRow, addStock, addBuy, rows, stockRows, buyRows, invalidate, sample, label, labelRows, wireTable, buildRowsInView,
} from './tables.js';
import { render, wirePlan, layOutBlocksAfterFirstFrame } from './render.js';
import { importPaste } from './paste.js';
import { settingLengths, saveProject, openProject, exportOrders, exportCuts, exportLabels } from './project.js';
import { exportOffcuts, addOffcutsToStock } from './offcuts.js';
import { exportPurchases } from './purchase.js';
import { toggleLabels, redrawLabels, labelLabelView, wireLabels } from './labels.js';
import { startSearch, cancelSearch, labelSearch, warmEngine, searched } from './optimal.js';

function isEmptyRow(row) {
  return row.every((cell) => cell === '');
}

function showError(e) {
  $('error').textContent = e instanceof Error ? e.message : String(e);
}

function showPlan(plan) {
  setResult(plan);
  render(plan);
}

// A failed run never leaves a plan on screen, not even a half-drawn one.
function showFailure(e) {
  invalidate();
  showError(e);
}

// What a run reads from the page: the filled cut rows, the texts of the
// settings, the stock table and the strategy; the minimum offcut, the saw's
// terms and the buyable lengths only when set, so the job of the sample is
// the one its plan was made for.
function readJob() {
  const lengths = settingLengths.map((id) => [id, $(id).value]).filter(([, text]) => text !== '');
  const buys = buyRows();
  return {
    rows: rows().filter((row) => !isEmptyRow(row)),
    stock: $('stock').value,
    kerf: $('kerf').value,
    stockRows: stockRows(),
    priority: $('priority').value,
    ...Object.fromEntries(lengths),
    ...(buys.length > 0 ? { buyRows: buys } : {}),
  };
}

// The greedy strategies run here and now; "optimal" and "stock" search in a
// worker and show their outcome when it arrives.
export function run() {
  invalidate();
  $('error').textContent = '';
  try {
    const job = readJob();
    const { settings, stockMap } = jobInput(job);
    const { rows, priority } = job;
    if (!searched(priority)) showPlan(optimize(rows, settings, stockMap, priority));
    else startSearch({ rows, settings, stockMap, priority }, { plan: showPlan, failed: showFailure });
  } catch (e) {
    showFailure(e);
  }
}

export function applyLanguage() {
  const root = document.documentElement;
  root.lang = lang;
  root.dir = lang === 'ar' ? 'rtl' : 'ltr';
  label();
  $('paste').placeholder = T(15);
  $('language').setAttribute('aria-label', T(63));
  labelRows();
  labelSearch();
  labelLabelView();
  if (result) render(result);
  else $('resultTitle').textContent = '02 / ' + T(18);
  $('error').textContent = '';
}

function clearCuts() {
  if (!confirm(T(45))) return;
  $('rows').replaceChildren();
  addRow();
  invalidate();
}

// Only typed cut rows are worth a question: the stock table is replaced silently.
function loadSample() {
  if (rows().some((row) => !isEmptyRow(row)) && !confirm(T(45))) return;
  sample();
  run();
}

function onControl(id, event, handler) {
  $(id).addEventListener(event, handler);
}

function wireControls() {
  onControl('language', 'change', () => {
    setLang($('language').value);
    applyLanguage();
  });
  onControl('priority', 'change', invalidate);
  wireTable($('stockRows'));
  wireTable($('buyRows'));
  wireTable($('rows'));
  buildRowsInView();
  wirePlan();
  for (const id of ['stock', 'kerf', 'project', ...settingLengths]) onControl(id, 'input', invalidate);
  onControl('addStock', 'click', () => addStock());
  onControl('addBuy', 'click', () => addBuy());
  onControl('add', 'click', () => addRow());
  onControl('clear', 'click', clearCuts);
  onControl('sample', 'click', loadSample);
  onControl('run', 'click', run);
  onControl('cancel', 'click', cancelSearch);
  // Stock first: the search the offer leads to never buys more than the plan shown.
  onControl('offer', 'click', () => {
    $('priority').value = 'stock';
    run();
  });
  onControl('import', 'click', importPaste);
  onControl('save', 'click', saveProject);
  onControl('load', 'click', () => $('file').click());
  onControl('file', 'change', openProject);
  onControl('csv', 'click', exportOrders);
  onControl('detailcsv', 'click', exportCuts);
  onControl('purchasecsv', 'click', exportPurchases);
  onControl('print', 'click', () => window.print());
  onControl('offcutcsv', 'click', exportOffcuts);
  onControl('addoffcuts', 'click', addOffcutsToStock);
  wireLabels();
  onControl('labels', 'click', toggleLabels);
  onControl('labelformat', 'change', redrawLabels);
  onControl('labelcsv', 'click', exportLabels);
}

function startEngine(module) {
  init(module);
  setMessages(T);
}

// The sample's plan was made by the build, with this engine, of the same job
// (samplePlan): the engine's first run, whose code is compiled as it runs,
// waits for the user's first. The collation rules, tens of milliseconds to
// make, are made once the page is idle, for the first job that needs them.
function showSamplePlan() {
  if (JSON.stringify(readJob()) === JSON.stringify(samplePlan.job)) showPlan(samplePlan.plan);
  else run();
  layOutBlocksAfterFirstFrame();
  requestIdleCallback(prepareCollation);
  requestIdleCallback(warmEngine);
}

// The page labels itself and loads the sample while the engine compiles in
// the background (engineModule), so that if it cannot start, the page is
// still labelled and filled, and says why. The compile, begun in the head, is
// mostly done by the time this script has run: the sample plan is then drawn
// before the document is wholly parsed, ready for the first frame.
function startPage() {
  wireControls();
  // The browser may restore a previous visit's choice; every visit starts in Turkish.
  $('language').value = lang;
  applyLanguage();
  sample();
  engineModule.then(startEngine).then(showSamplePlan, showError);
}

startPage();
