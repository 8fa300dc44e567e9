// Times the page as a user meets it, in Chromium: start-up to the drawn sample
// plan, opening project files, a paste, a run, drawing a large plan, a
// language switch with it on screen and printing it, and the labels of
// 10,000 pieces: opening their view, a language switch and printing them. Each figure runs from
// the user's action to the frame that shows its result: the script, a forced
// style and layout, then the next frame painted. Medians over several runs.
// Given more than one page, the runs alternate between them, so that a busy
// machine slows them alike. With --cpu, each figure also gives the time the
// page's main thread ran, from a trace: on a busy machine the clock mostly
// counts waiting for a core, this does not. Start-up is given beside that of
// a blank page, timed in turn with it: what any page costs on this machine at
// the time. Not part of ctest.
//
//   node bench/page.mjs [PAGE...] [--runs N] [--only startup,open,paste,run,plan,print,labels]
//                       [--print-patterns N] [--cpu]
//   PAGE defaults to env QZ_PAGE, then build/page/qz.html.
import { parseArgs } from 'node:util';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch } from '../tests/browser/chromium.mjs';
import { workshopPlan, part, pattern, order, plan } from '../tests/browser/plans.mjs';
import { generate } from './inputs.mjs';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    runs: { type: 'string', default: '5' },
    only: { type: 'string' },
    'print-patterns': { type: 'string', default: '1000' },
    cpu: { type: 'boolean', default: false },
  },
});
const pages = (positionals.length ? positionals : [process.env.QZ_PAGE ?? 'build/page/qz.html']).map((p) =>
  pathToFileURL(resolve(p)).href,
);
const runs = Number(values.runs);
const only = values.only?.split(',');

// A page that only shows its summary: starting it is a renderer, a parse and a
// frame, what every page pays here.
const blankDir = mkdtempSync(join(tmpdir(), 'qz-bench-'));
const blankPage = join(blankDir, 'blank.html');
writeFileSync(
  blankPage,
  '<!DOCTYPE html><html lang="tr"><meta charset="utf-8"><title>blank</title>'
    + '<section id="summary" class="hidden">QZ</section>'
    + "<script>document.getElementById('summary').classList.remove('hidden');</script></html>",
);

// Installed in the page before its own script. settle() ends a measure: it
// forces style and layout, then waits for the frame that paints them.
function benchHelpers() {
  const settle = () => {
    void document.body.offsetHeight;
    const laidOut = performance.now();
    return new Promise((done) =>
      requestAnimationFrame(() => setTimeout(() => done({ laidOut, painted: performance.now() }), 0)),
    );
  };
  const since = (start, end) => ({ laidOut: end.laidOut - start, painted: end.painted - start });
  // Resolves after the first change of the element's children, once they are laid out and painted.
  const changed = (id) =>
    new Promise((done) => {
      const observer = new MutationObserver(() => {
        observer.disconnect();
        settle().then(done);
      });
      observer.observe(document.getElementById(id), { childList: true });
    });
  window.qzBench = {
    // From navigation start to the sample plan on screen.
    started: new Promise((done) => {
      const observer = new MutationObserver(() => {
        const summary = document.getElementById('summary');
        if (!summary || summary.classList.contains('hidden')) return;
        observer.disconnect();
        settle().then((end) => done(since(0, end)));
      });
      observer.observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
    }),
    // From the change event of the file input to the filled cut table.
    opening() {
      let start = 0;
      document.addEventListener('change', () => (start = performance.now()), { capture: true, once: true });
      return changed('rows').then((end) => since(start, end));
    },
    // One synchronous action, from its start to its result on screen.
    async timed(action) {
      const start = performance.now();
      action();
      return since(start, await settle());
    },
  };
}

// The page's main thread is the busiest CrRendererMain thread of the trace;
// the thread times of its tasks add up to what it ran.
function mainThreadCpu(events) {
  const main = new Map();
  for (const e of events) {
    if (e.name === 'thread_name' && e.args.name === 'CrRendererMain') main.set(`${e.pid}:${e.tid}`, 0);
  }
  for (const e of events) {
    const key = `${e.pid}:${e.tid}`;
    if (e.ph === 'X' && e.name === 'RunTask' && e.tdur !== undefined && main.has(key)) {
      main.set(key, main.get(key) + e.tdur / 1000);
    }
  }
  return Math.max(0, ...main.values());
}

// Runs an action that resolves to a figure and, with --cpu, adds the main
// thread's CPU time over the whole action as driven (opening a file, also
// handing it to the page, which the clock figure leaves out).
async function traced(page, action) {
  if (!values.cpu) return action();
  const browser = page.context().browser();
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
  const time = await action();
  const { traceEvents } = JSON.parse(await browser.stopTracing());
  return { ...time, cpu: mainThreadCpu(traceEvents) };
}

function projectFile(project) {
  return { name: 'QZ_CUTTING_Proje.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(project, null, 2)) };
}

// Cut lists of many lines over twenty profile codes, a few pieces per line.
const project = (items) =>
  generate({ codes: 20, items, pieces: items * 6, minMm: 200, maxMm: 2400, priority: 'best', seed: items });
const projects = { 1000: project(1000), 5000: project(5000), 20000: project(20000) };
// Spreadsheet lines in the seven-column layout: the quantity last.
const pasted = projects[5000].rows.map(([c, p, n, l, q, a, b]) => [c, p, n, l, a, b, q].join('\t')).join('\n');
const bigPlan = workshopPlan(10000);
const printPlan = workshopPlan(Number(values['print-patterns']));
// 10,000 pieces: 100 patterns of ten bars, each bar cut into ten pieces.
const labelPart = (i, k) =>
  part(`D${1 + ((i + k) % 12)}`, `Part ${k}`, 300 + ((i * 37 + k * 151) % 250), k % 2 ? '45' : '90', '45', 1);
const labelPlan = plan(
  Array.from({ length: 100 }, (_, i) =>
    pattern(`P${i % 40}`, 6000, 'inventory', 10, Array.from({ length: 10 }, (_, k) => labelPart(i, k)), 3),
  ),
  Array.from({ length: 40 }, (_, k) => order(`P${k}`, 6000, 25, 25, 100000, 750)),
  3,
);

async function startedPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.addInitScript(benchHelpers);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  const time = await traced(page, async () => {
    await page.goto(url, { waitUntil: 'commit' });
    return page.evaluate(() => qzBench.started);
  });
  if (errors.length) throw errors[0];
  return { page, time };
}

async function opened(page, rows) {
  await page.evaluate(() => {
    window.qzOpening = qzBench.opening();
  });
  const time = await traced(page, async () => {
    await page.setInputFiles('#file', projectFile(projects[rows]));
    return page.evaluate(() => window.qzOpening);
  });
  const count = await page.evaluate(() => document.getElementById('rows').rows.length);
  if (count !== rows) throw new Error(`opened ${count} rows of ${rows}`);
  return time;
}

const click = (page, id) =>
  traced(page, () => page.evaluate((id) => qzBench.timed(() => document.getElementById(id).click()), id));

function switchTo(page, code) {
  return traced(page, () =>
    page.evaluate(
      (code) =>
        qzBench.timed(() => {
          const select = document.getElementById('language');
          select.value = code;
          select.dispatchEvent(new Event('change'));
        }),
      code,
    ),
  );
}

// Each case opens a fresh page and returns its figures by name.
const cases = {
  async startup(browser, url) {
    const { page, time } = await startedPage(browser, url);
    await page.close();
    const blank = await startedPage(browser, pathToFileURL(blankPage).href);
    await blank.page.close();
    return { 'start-up to the drawn sample plan': time, 'start-up of a blank page, for reference': blank.time };
  },
  async open(browser, url) {
    const figures = {};
    for (const rows of [1000, 5000, 20000]) {
      const { page } = await startedPage(browser, url);
      figures[`open a project of ${rows} cut rows`] = await opened(page, rows);
      await page.close();
    }
    return figures;
  },
  async paste(browser, url) {
    const { page } = await startedPage(browser, url);
    await page.evaluate((text) => (document.getElementById('paste').value = text), pasted);
    const time = await click(page, 'import');
    await page.close();
    return { 'paste 5000 lines': time };
  },
  async run(browser, url) {
    const { page } = await startedPage(browser, url);
    await opened(page, 5000);
    const time = await click(page, 'run');
    const blocks = await page.evaluate(() => result?.patterns.length);
    if (!blocks) throw new Error('the 5000-row project gave no plan');
    await page.close();
    return { [`run 5000 rows (${blocks} patterns)`]: time };
  },
  async plan(browser, url) {
    const { page } = await startedPage(browser, url);
    await page.evaluate((plan) => setResult(plan), bigPlan);
    const draw = await traced(page, () => page.evaluate(() => qzBench.timed(() => render(result))));
    const english = await switchTo(page, 'en');
    const arabic = await switchTo(page, 'ar');
    await page.close();
    return {
      'draw a 10000-pattern plan': draw,
      'switch to English with it on screen': english,
      'switch to Arabic with it on screen': arabic,
    };
  },
  // Printing lays out every block of the plan, page by page: a smaller plan
  // (--print-patterns) keeps the runs short.
  async print(browser, url) {
    const { page } = await startedPage(browser, url);
    await page.evaluate((plan) => {
      setResult(plan);
      render(plan);
    }, printPlan);
    const start = performance.now();
    await page.pdf({ preferCSSPageSize: true, timeout: 0 });
    const time = performance.now() - start;
    await page.close();
    return { [`print a ${printPlan.patterns.length}-pattern plan (to the PDF)`]: { painted: time } };
  },
  // The labels of 10,000 pieces on A4 sheets of 3 × 8: the view opened with
  // the plan on screen, a language switch with it open, and its print.
  async labels(browser, url) {
    const { page } = await startedPage(browser, url);
    await page.evaluate((plan) => {
      setResult(plan);
      render(plan);
    }, labelPlan);
    const open = await click(page, 'labels');
    const count = await page.evaluate(() => document.getElementById('labelcount').textContent);
    if (!count.startsWith('10.000 ')) throw new Error(`the labels view shows ${count}`);
    const english = await switchTo(page, 'en');
    const start = performance.now();
    await page.pdf({ preferCSSPageSize: true, timeout: 0 });
    const time = performance.now() - start;
    await page.close();
    return {
      'open the labels of 10000 pieces': open,
      'switch to English with them on screen': english,
      'print 10000 labels (to the PDF)': { painted: time },
    };
  },
};

function median(list) {
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const browser = await launch();
try {
  // figures[name][page] = list of { laidOut, painted, cpu }
  const figures = {};
  for (let run = 0; run < runs; run++) {
    for (const [name, measure] of Object.entries(cases)) {
      if (only && !only.includes(name)) continue;
      for (const [k, url] of pages.entries()) {
        for (const [label, time] of Object.entries(await measure(browser, url))) {
          ((figures[label] ??= pages.map(() => []))[k]).push(time);
        }
      }
    }
  }
  const column = (time) => (time === undefined ? '' : time.toFixed(0)).padStart(7);
  const width = values.cpu ? 25 : 18;
  console.log(`median of ${runs} runs, ms: painted (laid out)${values.cpu ? ' [main-thread CPU]' : ''}`);
  console.log(''.padEnd(44) + pages.map((p) => basename(new URL(p).pathname).padStart(width)).join(''));
  for (const [label, perPage] of Object.entries(figures)) {
    const cells = perPage.map((times) => {
      const painted = median(times.map((t) => t.painted));
      const laidOut = times[0].laidOut === undefined ? undefined : median(times.map((t) => t.laidOut));
      const cpu = times[0].cpu === undefined ? '' : ` [${column(median(times.map((t) => t.cpu)))}]`;
      return (column(painted) + (laidOut === undefined ? ''.padEnd(11) : ` (${column(laidOut)})`.padEnd(11)) + cpu).padStart(width);
    });
    const ratio = perPage.length > 1 ? `  ×${(median(perPage[0].map((t) => t.painted)) / median(perPage.at(-1).map((t) => t.painted))).toFixed(1)}` : '';
    console.log(label.padEnd(44) + cells.join('') + ratio);
  }
} finally {
  await browser.close();
  rmSync(blankDir, { recursive: true, force: true });
}
