// The "optimal" strategy in Chromium: the search in its worker, its progress
// and stop button, the quality line and the offer under every plan, and the
// other strategies still drawing at once with their figures.
//
// A search may end before anything can be seen of it. So that progress, stop,
// edits, a second run and a language switch meet a search under way, the
// pages here let the test hold the message that ends a search (its plan or its
// failure) until it releases it; everything before it arrives as it comes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileBrowser, pageUrl, started } from './chromium.mjs';
import { generate } from '../../bench/inputs.mjs';

const searching = 'Optimum plan aranıyor…';
const stoppedNote = 'arama durduruldu, optimum kanıtlanmadı';
// The three forms of the quality line in Turkish.
const qualityLine = /^Plan kalitesi: (optimum olduğu kanıtlandı|mümkün olan en az malzemeden en çok [\d.,]+ m \([\d.,]+ %\) fazla malzeme|alt sınır bilinmiyor)/;

const browser = fileBrowser();

function holdEndOfSearch() {
  window.searchSeen = [];
  window.searchHeld = [];
  window.holdSearch = false;
  window.releaseSearch = () => {
    window.holdSearch = false;
    for (const deliver of window.searchHeld.splice(0)) deliver();
  };
  window.Worker = class extends window.Worker {
    set onmessage(handler) {
      super.onmessage = (event) => {
        window.searchSeen.push(event.data.type);
        const ending = event.data.type === 'done' || event.data.type === 'failed';
        if (ending && window.holdSearch) window.searchHeld.push(() => handler(event));
        else handler(event);
      };
    }
  };
}

async function fresh() {
  const page = await browser().newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  page.on('dialog', (d) => d.accept());
  await page.addInitScript(holdEndOfSearch);
  await page.goto(pageUrl());
  return started(page);
}

const shown = (page) => page.evaluate(() => !document.getElementById('summary').classList.contains('hidden'));
const visible = (page, id) => page.evaluate((id) => !document.getElementById(id).classList.contains('hidden'), id);
const text = async (page, selector) => (await page.textContent(selector)).trim();
// "1.234,5 m" as a number of metres.
const metres = (shown) => Number(shown.replace(' m', '').replaceAll('.', '').replace(',', '.'));
const stats = (page) => page.$$eval('#stats .stat b', (values) => values.map((b) => b.textContent));

// Waits for the end of the search started last, whichever way it ends.
function settled(page) {
  return page.waitForFunction(
    () => document.getElementById('progress').classList.contains('hidden') && (result !== null || document.getElementById('error').textContent !== '')
  );
}

async function runOptimal(page) {
  await page.selectOption('#priority', 'optimal');
  await page.click('#run');
  await settled(page);
}

// Starts a search whose end is held, and waits until the engine has finished it.
async function heldSearch(page) {
  await page.evaluate(() => {
    window.holdSearch = true;
    window.searchSeen = [];
  });
  await page.selectOption('#priority', 'optimal');
  await page.click('#run');
  await page.waitForFunction(() => window.searchHeld.length > 0);
}

test('the selector offers "optimal" and "stock" after the three strategies, "best" stays the default', async () => {
  const page = await fresh();
  const options = await page.$$eval('#priority option', (os) => os.map((o) => [o.value, o.textContent]));
  assert.deepEqual(options, [
    ['best', 'En uygun artık'],
    ['short', 'Kısa stok önce'],
    ['long', 'Uzun stok önce'],
    ['optimal', 'En az malzeme (optimum)'],
    ['stock', 'Önce stok (optimum)'],
  ]);
  assert.equal(await page.inputValue('#priority'), 'best');
  await page.selectOption('#language', 'en');
  assert.equal(await text(page, '#priority option[value=optimal]'), 'Least material (optimal)');
  assert.equal(await text(page, '#priority option[value=stock]'), 'Stock first (optimal)');
  await page.close();
});

test('"optimal" on the sample draws a plan for every piece with its quality line, and no offer', async () => {
  const page = await fresh();
  await runOptimal(page);
  assert.equal(await text(page, '#error'), '');
  assert.equal(await shown(page), true);
  const [, pieces, , , remnant] = await stats(page);
  assert.equal(pieces, '600');
  assert.ok(metres(remnant) <= 35.9, `remnant ${remnant}, no more than "best" leaves`);
  assert.match(await text(page, '#qualityText'), qualityLine);
  assert.equal(await visible(page, 'offer'), false);
  assert.ok((await page.locator('#patterns .pattern').count()) > 0);
  assert.equal(await visible(page, 'progress'), false);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the other strategies draw at once, with the figures they always had, and a quality line', async () => {
  const page = await fresh();
  const cases = [
    // strategy, totals (bars, pieces, patterns, net use, remnant)
    ['best', ['135', '600', '6', '94,533 %', '35,9 m']],
    ['short', ['135', '600', '6', '94,533 %', '35,9 m']],
    ['long', ['129', '600', null, '93,562 %', '43,4 m']],
  ];
  for (const [strategy, figures] of cases) {
    // The run, the drawing and its figures within one task: nothing waits on a worker.
    const look = await page.evaluate((strategy) => {
      document.getElementById('priority').value = strategy;
      run();
      return {
        shown: !document.getElementById('summary').classList.contains('hidden'),
        stats: [...document.querySelectorAll('#stats .stat b')].map((b) => b.textContent),
        quality: document.getElementById('qualityText').textContent,
        searching: !document.getElementById('progress').classList.contains('hidden'),
      };
    }, strategy);
    assert.equal(look.shown, true, strategy);
    figures.forEach((value, k) => value === null || assert.equal(look.stats[k], value, `${strategy} ${k}`));
    assert.match(look.quality, qualityLine, strategy);
    assert.equal(look.searching, false, strategy);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The sample has 722.5 m of bars on hand: "best" buys none of its bars, and
// "stock" finds 713 m in 126 bars, all from stock; "optimal" cuts less by buying.
test('"stock" on the sample buys nothing and leaves less remnant than "best"; "optimal" says what its saving buys', async () => {
  const page = await fresh();
  await page.selectOption('#language', 'en');
  await page.selectOption('#priority', 'stock');
  await page.click('#run');
  await settled(page);
  const [bars, pieces, , , remnant] = await stats(page);
  assert.deepEqual([bars, pieces, remnant], ['126', '600', '26,4 m']);
  assert.equal(await text(page, '#qualityText'), 'Plan quality: proven optimal · buys the least possible');
  assert.equal(await page.$$eval('#orders tr', (rows) => rows.every((r) => r.cells[4].textContent === '0')), true);
  await page.selectOption('#priority', 'optimal');
  await page.click('#run');
  await settled(page);
  assert.match(await text(page, '#qualityText'), /^Plan quality: proven optimal · saves [\d,.]+ m of material and buys at most [\d,.]+ m \(\d+ × 6.000 mm\) more than needed$/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the offer under a plan that may use too much runs "stock" and draws no more material', async () => {
  const page = await fresh();
  // "long" cuts 730 m where "short" does with 722.5 m: there is room below it.
  await page.selectOption('#priority', 'long');
  await page.click('#run');
  assert.equal(await visible(page, 'offer'), true);
  assert.equal(await text(page, '#offer'), 'Optimum planı bul');
  await page.click('#offer');
  await settled(page);
  assert.equal(await page.inputValue('#priority'), 'stock');
  assert.equal(await shown(page), true);
  assert.equal(await visible(page, 'offer'), false);
  const remnant = (await stats(page))[4];
  assert.ok(metres(remnant) <= 35.9, `remnant ${remnant}, no more than "best" leaves`);
  assert.match(await text(page, '#qualityText'), qualityLine);
  await page.close();
});

test('a search under way shows progress after a moment, keeps the page working, and stops with its best plan', async () => {
  const page = await fresh();
  const job = generate({ codes: 6, items: 240, pieces: 12000, minMm: 250, maxMm: 2600, priority: 'optimal', seed: 3 });
  await page.evaluate((job) => {
    document.getElementById('rows').replaceChildren();
    document.getElementById('stockRows').replaceChildren();
    for (const row of job.rows) addRow(row);
    for (const row of job.stocks) addStock(row);
  }, job);

  await page.evaluate(() => {
    window.holdSearch = true;
    document.getElementById('priority').value = 'optimal';
  });
  const startedAt = await page.evaluate(() => {
    run();
    return !document.getElementById('progress').classList.contains('hidden');
  });
  assert.equal(startedAt, false, 'no progress line at once');
  await page.waitForFunction(() => !document.getElementById('progress').classList.contains('hidden'));
  assert.ok((await text(page, '#progressText')).startsWith(searching));
  assert.equal(await text(page, '#cancel'), 'Durdur ve şimdiye kadarki en iyi planı koru');

  // The page answers while the worker searches; the paste area is no input of the run.
  await page.fill('#paste', 'still typing');
  assert.equal(await page.inputValue('#paste'), 'still typing');
  await page.waitForFunction(() => window.searchHeld.length > 0);
  assert.equal(await visible(page, 'progress'), true);
  const seen = await page.evaluate(() => window.searchSeen);
  if (seen.includes('progress')) assert.match(await text(page, '#progressText'), /^Optimum plan aranıyor… [\d.]+ adım, fark [\d.,]+ m$/);

  await page.click('#cancel');
  assert.equal(await visible(page, 'progress'), false);
  assert.equal(await shown(page), true, 'the best plan so far is shown');
  const [, pieces] = await stats(page);
  assert.equal(pieces, '12.000');
  const line = await text(page, '#qualityText');
  assert.match(line, qualityLine);
  if (!line.includes('kanıtlandı')) assert.ok(line.endsWith(' — ' + stoppedNote), line);
  assert.equal(await visible(page, 'offer'), false);
  // The plan the search would have ended with never replaces it.
  await page.evaluate(() => window.releaseSearch());
  assert.match(await text(page, '#qualityText'), new RegExp(stoppedNote + '$|kanıtlandı'));
  assert.equal(await text(page, '#error'), '');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Stopped within the task that started it, a search has reported nothing: what
// it keeps is the "best" plan it starts from, or the failure that plan meets.
test('a search stopped before it reports a plan keeps the "best" plan it starts from', async () => {
  const page = await fresh();
  const stopAtOnce = () =>
    page.evaluate(() => {
      document.getElementById('priority').value = 'optimal';
      run();
      document.getElementById('cancel').click();
      return {
        shown: !document.getElementById('summary').classList.contains('hidden'),
        stats: [...document.querySelectorAll('#stats .stat b')].map((b) => b.textContent),
        quality: document.getElementById('qualityText').textContent,
        searching: !document.getElementById('progress').classList.contains('hidden'),
        error: document.getElementById('error').textContent,
      };
    });
  const look = await stopAtOnce();
  assert.equal(look.shown, true);
  assert.deepEqual(look.stats, ['135', '600', '6', '94,533 %', '35,9 m'], 'the figures of "best"');
  assert.match(look.quality, qualityLine);
  assert.ok(look.quality.endsWith(' — ' + stoppedNote), look.quality);
  assert.equal(look.searching, false);
  assert.equal(look.error, '');
  // Nothing of the stopped search arrives later.
  await page.waitForTimeout(500);
  assert.deepEqual(await page.evaluate(() => window.searchSeen), []);
  assert.equal(await text(page, '#qualityText'), look.quality);

  await page.evaluate(() => addRow(['T64 F 01', 'D09', 'Uzun', '7000', '1']));
  const failed = await stopAtOnce();
  assert.equal(failed.shown, false);
  assert.equal(failed.error, 'Geçersiz kesim: T64 F 01 / D09 / Uzun / 7000 / 1');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('an edit or a new run ends the search under way: only the plan of the inputs on screen is drawn', async () => {
  const page = await fresh();
  await heldSearch(page);
  await page.fill('#project', 'Other');
  assert.equal(await visible(page, 'progress'), false);
  await page.evaluate(() => window.releaseSearch());
  assert.equal(await shown(page), false, 'the plan of the old inputs is dropped');

  // A second click while the first search is under way: the first one's plan
  // arrives first and must be dropped. The change below fires no edit, so only
  // the second run can know of it.
  await heldSearch(page);
  await page.evaluate(() => {
    document.querySelectorAll('#rows tr')[0].querySelectorAll('input')[4].value = '100';
  });
  await page.click('#run');
  await page.waitForFunction(() => window.searchHeld.length === 2);
  await page.evaluate(() => window.releaseSearch());
  const [, pieces] = await stats(page);
  assert.equal(pieces, '500');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a language switch during a search relabels its progress, and the plan arrives in the new language', async () => {
  const page = await fresh();
  await heldSearch(page);
  await page.waitForFunction(() => !document.getElementById('progress').classList.contains('hidden'));
  await page.selectOption('#language', 'en');
  assert.ok((await text(page, '#progressText')).startsWith('Searching for the optimal plan…'));
  assert.equal(await text(page, '#cancel'), 'Stop and keep the best plan so far');
  await page.evaluate(() => window.releaseSearch());
  assert.equal(await text(page, '#resultTitle'), '02 / Yeni proje — Order summary');
  assert.match(await text(page, '#qualityText'), /^Plan quality: /);
  assert.match(await page.textContent('#stats'), /Total stock bars/);
  await page.close();
});

test('a failure in the worker shows in the error area as the same failure would without it', async () => {
  const page = await fresh();
  const bad = async (strategy) => {
    await page.evaluate(() => addRow(['a']));
    await page.selectOption('#priority', strategy);
    await page.click('#run');
    await settled(page);
    const message = await text(page, '#error');
    await page.evaluate(() => document.querySelector('#rows tr:last-child button').click());
    return message;
  };
  const synchronous = await bad('best');
  assert.equal(synchronous, 'Geçersiz kesim: A /  /  /  /');
  assert.equal(await bad('optimal'), synchronous);
  assert.equal(await shown(page), false);
  await page.close();
});

test('the quality line prints and reads right to left in Arabic; the offer and the progress do not print', async () => {
  const page = await fresh();
  await page.selectOption('#priority', 'long');
  await page.click('#run');
  await page.selectOption('#language', 'ar');
  const arabic = await page.evaluate(() => {
    const line = document.getElementById('qualityText');
    return { text: line.textContent, direction: getComputedStyle(line).direction, offer: document.getElementById('offer').textContent };
  });
  assert.match(arabic.text, /^جودة الخطة: /);
  assert.equal(arabic.direction, 'rtl');
  assert.equal(arabic.offer, 'ابحث عن الخطة المثلى');

  await page.emulateMedia({ media: 'print' });
  try {
    const look = await page.evaluate(() => {
      const display = (id) => getComputedStyle(document.getElementById(id)).display;
      return { quality: display('quality'), offer: display('offer'), progress: display('progress'), cancel: display('cancel') };
    });
    assert.notEqual(look.quality, 'none');
    assert.equal(look.offer, 'none');
    assert.equal(look.progress, 'none');
    assert.equal(look.cancel, 'none');
  } finally {
    await page.emulateMedia({ media: 'screen' });
  }
  await page.close();
});
