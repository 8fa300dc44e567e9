// The "optimal" strategy runs in a worker built from the page's own engine, so
// the page stays responsive: after a moment it shows the search's progress and
// a button that stops it and keeps the best plan found so far. One search at a
// time; a new run or any edit of the inputs ends the one under way unseen.
import { T, fill } from './texts.js';
import { engineCode, optimize, unit } from './engine.js';
import { fmt, fmtMetres } from './format.js';
import { $ } from './dom.js';

// Quicker searches end before a progress line would only flicker.
const progressDelay = 150;

let workerUrl = null;
// { worker, job, timer, steps, gap, best, shown: { plan(p), failed(e) } }
let search = null;

// workerSource is the engine and search.js, put into the page by assemble.mjs.
function startWorker() {
  workerUrl ??= URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  return new Worker(workerUrl);
}

function drawProgress() {
  const figures = search.steps === null ? '' : ' ' + fill(93, { steps: fmt(search.steps), m: fmtMetres(search.gap) });
  $('progressText').textContent = T(92) + figures;
}

function showProgress() {
  drawProgress();
  $('progress').classList.remove('hidden');
}

function end() {
  clearTimeout(search.timer);
  search.worker.terminate();
  $('progress').classList.add('hidden');
  search = null;
}

// The message of a failure as the synchronous run would give it, in the current language.
export function searchError(message) {
  return new Error(message.text !== undefined ? T(message.text) + message.detail : message.message);
}

function hear(message) {
  const { shown } = search;
  switch (message.type) {
    case 'progress':
      search.steps = message.steps;
      search.gap = message.gap;
      if (!$('progress').classList.contains('hidden')) drawProgress();
      break;
    case 'best':
      search.best = message.plan;
      break;
    case 'done':
      end();
      shown.plan(message.plan);
      break;
    case 'failed':
      end();
      shown.failed(searchError(message));
      break;
  }
}

// The strategies that search in the worker: their plans may take long.
export function searched(priority) {
  return priority === 'optimal' || priority === 'stock';
}

// job: { rows, settings, stockMap, priority }, as checked by the run; shown.plan and
// shown.failed show the outcome as the run would.
export function startSearch(job, shown) {
  stopSearch();
  const worker = startWorker();
  const current = { worker, job, timer: setTimeout(showProgress, progressDelay), steps: null, gap: null, best: null, shown };
  search = current;
  // A terminated worker posts nothing more, but messages already queued still
  // arrive: only the current search's count.
  worker.onmessage = ({ data }) => {
    if (search === current) hear(data);
  };
  worker.onerror = (e) => {
    e.preventDefault();
    if (search !== current) return;
    end();
    shown.failed(new Error(e.message));
  };
  worker.postMessage({ engine: engineCode, ...job });
}

// A job like a large workshop's: some 1,500 cut rows over eight profile codes,
// lengths with a decimal comma, part names beyond ASCII, bars of three lengths
// on hand for half the codes. The browser optimises a part of the engine only
// once it has run long enough: a smaller job left most of a large plan's
// first run to the slow code.
function warmJob() {
  const rows = [];
  for (let i = 0; i < 1500; i++) {
    const tenths = 2000 + ((i * 7919) % 22000);
    const length = `${Math.floor(tenths / 10)},${tenths % 10}`;
    const part = i % 2 ? 'Kasa düşey' : 'Kanat yatay';
    rows.push([`W${i % 8}`, `D${i % 40}`, part, length, String(1 + (i % 6)), i % 3 ? '90' : '45', '90']);
  }
  const onHand = [6500, 5000, 7000].map((mm, k) => ({ S: mm * unit, n: 20 + 10 * k }));
  const stockMap = new Map(['W0', 'W2', 'W4', 'W6'].map((code) => [code, onHand]));
  return { rows, settings: { S: 6000 * unit, K: 4 * unit }, stockMap };
}

// The engine's code runs slowly until the browser has optimised the parts
// that run often: the first plan of a few thousand rows took twice as long as
// the next. Once the page is idle, a worker given the same compiled engine
// plans a job and ends; the page's own runs then use the optimised code.
export function warmEngine() {
  const worker = startWorker();
  const done = () => worker.terminate();
  worker.addEventListener('message', done);
  worker.addEventListener('error', done);
  worker.postMessage({ engine: engineCode, ...warmJob(), priority: 'best' });
}

export function stopSearch() {
  if (search) end();
}

// The stop button: the best plan so far is shown, marked as stopped. Before
// the search has reported one, that is the "best" plan it starts from, made
// here as the other strategies make theirs; it fails as the search would.
export function cancelSearch() {
  if (!search) return;
  const { best, job, shown } = search;
  end();
  try {
    shown.plan({ ...(best ?? optimize(job.rows, job.settings, job.stockMap, 'best')), stopped: true });
  } catch (e) {
    shown.failed(e);
  }
}

export function labelSearch() {
  if (search) drawProgress();
}
