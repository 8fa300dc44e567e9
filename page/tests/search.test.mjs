// The "optimal" search as the worker runs it: how often it reports, what it
// posts for a plan and for a failure, and how the page words a failure.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as engine from '../engine.js';
import { T } from '../texts.js';
import { setLang } from '../state.js';
import { searchWatch, searchJob, searchFailure } from '../search.js';
import { searchError } from '../optimal.js';
import { sample } from '../../bench/inputs.mjs';

before(async () => {
  engine.init(readFileSync(process.env.QZ_WASM ?? join(process.env.QZ_BUILD ?? 'build', 'wasm/engine.wasm')));
  engine.setMessages(T);
});

test('progress at most every 100 ms, the best plan only when the gap narrowed and 250 ms have passed', () => {
  let now = 0;
  const posted = [];
  const watch = searchWatch((m) => posted.push(m), () => now);
  const calls = [
    // time, steps, gap, wants the plan, posts progress
    [0, 0, 900, true, true],
    [50, 10, 800, false, false],
    [100, 20, 800, false, true],
    [260, 30, 800, true, true],
    [300, 40, 800, false, false],
    [600, 50, 800, false, true],
    [610, 60, 700, true, false],
    [700, 70, 0, false, true],
    [860, 80, 0, true, true],
    [2000, 90, 0, false, true],
  ];
  for (const [t, steps, gap, wants, tells] of calls) {
    now = t;
    const before = posted.length;
    assert.equal(watch.progress(steps, gap), wants, `at ${t} ms`);
    assert.deepEqual(posted.slice(before), tells ? [{ type: 'progress', steps, gap }] : [], `at ${t} ms`);
  }
  const plan = { patterns: [] };
  watch.best(plan);
  assert.deepEqual(posted.at(-1), { type: 'best', plan });
});

function sampleJob() {
  const { S, K } = engine.settings(sample.stock, sample.kerf, sample.rows.length);
  return {
    engine: engine.engineCode,
    rows: sample.rows,
    settings: { S, K },
    stockMap: engine.getStockMap(K, sample.stocks),
    priority: 'optimal',
  };
}

function posts(job) {
  const posted = [];
  searchJob(job, (m) => posted.push(structuredClone(m)), () => 0);
  return posted;
}

test('a search posts its progress and best plans, then the plan the engine gives for "optimal"', async () => {
  const job = sampleJob();
  const posted = posts(job);
  const done = posted.at(-1);
  assert.equal(done.type, 'done');
  assert.deepEqual(done.plan, engine.optimize(job.rows, job.settings, job.stockMap, 'optimal'));
  assert.equal(done.plan.totalPieces, 600);
  for (const m of posted.slice(0, -1)) {
    assert.ok(m.type === 'progress' || m.type === 'best', m.type);
    if (m.type === 'best') assert.equal(m.plan.totalPieces, 600, 'a best plan so far places every piece');
  }
  // The first report asks for the plan, so a stopped search has one to show.
  const first = posted.findIndex((m) => m.type === 'progress');
  if (first >= 0) assert.equal(posted[first + 1].type, 'best');
});

test('failures cross as text number and detail, or as a message, and read as the run would give them', async () => {
  const job = { ...sampleJob(), rows: [['A', 'P1', 'x', 'abc', '1']] };
  const [failed] = posts(job);
  assert.deepEqual(failed, { type: 'failed', text: 46, detail: 'A / P1 / x / abc / 1' });

  let synchronous;
  try {
    engine.optimize(job.rows, job.settings, job.stockMap, 'best');
  } catch (e) {
    synchronous = e.message;
  }
  assert.equal(searchError(failed).message, synchronous);
  setLang('en');
  try {
    assert.equal(searchError(failed).message, 'Invalid cut: A / P1 / x / abc / 1');
  } finally {
    setLang('tr');
  }

  const [broken] = posts({ ...job, engine: new Uint8Array([1, 2, 3]) });
  assert.equal(broken.type, 'failed');
  assert.ok(broken.message.length > 0);
  assert.equal(searchError(broken).message, broken.message);
  assert.deepEqual(searchFailure('plain'), { type: 'failed', message: 'plain' });
});
