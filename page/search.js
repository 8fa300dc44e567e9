// The "optimal" search as it runs inside the page's worker: it gets the
// compiled engine and a job, and posts progress, the best plan so far, and
// then the plan or the failure. The engine has no clock: how often the page
// hears from it is decided here, by the worker's.
import { init, optimize } from './engine.js';

// A counter that moves about ten times a second reads as steady progress.
const progressEvery = 100;
// Each plan crosses whole and is drawn only if the search is stopped: a few a
// second keep what is kept recent without slowing the search.
const bestEvery = 250;

// The watcher for engine.optimize: post is the worker's postMessage, now its
// clock in milliseconds. It asks for the best plan whenever the gap has
// narrowed since the last one it kept, at most once every bestEvery.
export function searchWatch(post, now) {
  let toldAt = -Infinity;
  let keptAt = -Infinity;
  let keptGap = Infinity;
  return {
    progress(steps, gap) {
      const t = now();
      if (t - toldAt >= progressEvery) {
        toldAt = t;
        post({ type: 'progress', steps, gap });
      }
      if (gap >= keptGap || t - keptAt < bestEvery) return false;
      keptAt = t;
      keptGap = gap;
      return true;
    },
    best(plan) {
      post({ type: 'best', plan });
    },
  };
}

// An engine failure crosses as its text number and detail, so the page words
// it in the language it shows when the message arrives.
export function searchFailure(e) {
  if (e?.text !== undefined) return { type: 'failed', text: e.text, detail: e.detail };
  return { type: 'failed', message: e instanceof Error ? e.message : String(e) };
}

// One job per worker: { engine (a WebAssembly.Module), rows, settings, stockMap, priority }.
export function searchJob(job, post, now) {
  try {
    init(job.engine);
    const watch = searchWatch(post, now);
    const plan = optimize(job.rows, job.settings, job.stockMap, job.priority, watch);
    post({ type: 'done', plan });
  } catch (e) {
    post(searchFailure(e));
  }
}

export function serveSearch(scope) {
  scope.onmessage = ({ data }) =>
    searchJob(data, (message) => scope.postMessage(message), () => performance.now());
}
