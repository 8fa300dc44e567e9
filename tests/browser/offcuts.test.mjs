// Usable offcuts on the page: the drawing, totals, list, CSV, printing, and
// putting them back into stock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileBrowser, openPage, started } from './chromium.mjs';

const browser = fileBrowser();

// answers: what the confirmations are answered, in turn (true when left out).
async function startedPage(answers = []) {
  const page = await openPage(browser());
  page.on('dialog', (d) => (answers.shift() ?? true ? d.accept() : d.dismiss()));
  return started(page);
}

async function runWith(page, offcut, priority = 'best') {
  await page.fill('#offcut', offcut);
  await page.selectOption('#priority', priority);
  await page.click('#run');
  await page.waitForFunction(() => result !== null || document.getElementById('error').textContent !== '', null, {
    timeout: 120000,
  });
}

const drawing = (page) =>
  page.evaluate(() => {
    const segs = [...document.querySelectorAll('#patterns .strip > .seg:not(.angle45):not(.angle90)')];
    return {
      remnants: segs.map((s) => [s.className, s.textContent, getComputedStyle(s).backgroundImage, s.style.backgroundColor]),
      legend: document.querySelector('#legend span:last-child').textContent,
      stats: [...document.querySelectorAll('#stats .stat')].map((s) => s.textContent),
      kept: document.querySelectorAll('#patterns .kept').length,
      listShown: !document.getElementById('offcutbox').classList.contains('hidden'),
      list: [...document.querySelectorAll('#offcuts tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
    };
  });

const stockTable = (page) =>
  page.evaluate(() => [...document.querySelectorAll('#stockRows tr')].map((tr) => [...tr.querySelectorAll('input')].map((e) => e.value)));

test('at 1,000 mm the one long remnant of the sample is an offcut, drawn, totalled and listed', async () => {
  const page = await startedPage();
  await runWith(page, '1000');
  const d = await drawing(page);
  const offcuts = d.remnants.filter(([className]) => className === 'seg offcut');
  assert.deepEqual(offcuts.map(([, text]) => text), ['5.488']);
  assert.match(offcuts[0][2], /repeating-linear-gradient/);
  const scrap = d.remnants.filter(([className]) => className === 'seg');
  assert.deepEqual(new Set(scrap.map(([, text]) => text)), new Set(['152', '464', '440', '428']));
  assert.ok(scrap.every(([, , image, colour]) => image === 'none' && colour === 'rgb(176, 190, 197)'));
  assert.equal(d.legend, 'Kullanılabilir artık');
  assert.deepEqual(d.stats.slice(5), ['Kullanılabilir artıklar1 · 5,488 m', 'Hurda30,412 m']);
  assert.equal(d.kept, 1);
  assert.ok(d.listShown);
  assert.deepEqual(d.list, [['T64 F 01', '5.488', '1']]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('with the setting empty or 0 the plan is drawn as before', async () => {
  const page = await startedPage();
  const before = await page.evaluate(() => document.getElementById('summary').innerHTML + document.getElementById('visual').innerHTML);
  for (const offcut of ['', '0']) {
    await runWith(page, offcut);
    const d = await drawing(page);
    assert.equal(d.legend, 'ARTIK', offcut);
    assert.equal(d.stats.length, 5, offcut);
    assert.equal(d.kept, 0, offcut);
    assert.ok(!d.listShown, offcut);
    assert.ok(d.remnants.every(([className]) => className === 'seg'), offcut);
    const after = await page.evaluate(() => document.getElementById('summary').innerHTML + document.getElementById('visual').innerHTML);
    assert.equal(after, before, offcut);
  }
  await page.close();
});

test('a bad minimum offcut is refused with its message in the language shown', async () => {
  const page = await startedPage();
  for (const [lang, text] of [['tr', 'Minimum artık uzunluğunu kontrol edin'], ['en', 'Check the minimum offcut length'], ['ar', 'تحقق من الحد الأدنى']]) {
    await page.selectOption('#language', lang);
    await runWith(page, '-5');
    assert.ok((await page.textContent('#error')).startsWith(text), lang);
    assert.equal(await page.evaluate(() => result), null);
  }
  await page.close();
});

test('the offcut CSV downloads the list in the format of the other two', async () => {
  const page = await startedPage();
  await runWith(page, '440');
  const started = page.waitForEvent('download');
  await page.click('#offcutcsv');
  const download = await started;
  assert.equal(download.suggestedFilename(), 'QZ_Artik.csv');
  assert.equal(
    readFileSync(await download.path(), 'utf8'),
    '\uFEFF"Profil";"Artık mm";"Adet"\r\n"T64 F 01";"440";"1"\r\n"T64 F 01";"464";"18"\r\n"T64 F 01";"5.488";"1"',
  );
  await page.close();
});

test('adding offcuts to stock asks first, grows the counts of rows already there, and hides the plan', async () => {
  const page = await startedPage([false]);
  await runWith(page, '440');
  const sampleStock = await stockTable(page);
  await page.click('#addoffcuts'); // dismissed
  assert.deepEqual(await stockTable(page), sampleStock);
  assert.equal(await page.evaluate(() => result !== null), true);

  await page.click('#addoffcuts');
  const once = [['T64 F 01', '440', '1'], ['T64 F 01', '464', '18'], ['T64 F 01', '5488', '1']];
  assert.deepEqual(await stockTable(page), [...sampleStock, ...once]);
  assert.equal(await page.evaluate(() => result), null);
  assert.ok(await page.evaluate(() => document.getElementById('summary').classList.contains('hidden')));

  // The next plan cuts some of those offcuts, so its list differs; adding it again grows the rows.
  await runWith(page, '440');
  const again = await page.evaluate(() => result.offcuts.map((o) => [o.code, o.L / 1000, o.n]));
  await page.click('#addoffcuts');
  const table = await stockTable(page);
  assert.equal(table.length, sampleStock.length + once.length + again.filter(([, L]) => ![440, 464, 5488].includes(L)).length);
  for (const [code, L, n] of once) {
    const more = again.find((o) => o[1] === Number(L))?.[2] ?? 0;
    assert.deepEqual(table.find((row) => row[1] === L), [code, L, String(Number(n) + more)]);
  }
  await page.close();
});

test('after adding the offcuts, "stock" cuts them before it buys', async () => {
  const page = await startedPage();
  // Only the default bars to buy, and a job that leaves long remnants.
  await page.evaluate(() => document.getElementById('stockRows').replaceChildren());
  await runWith(page, '1000');
  const kept = await page.evaluate(() => result.offcuts);
  assert.ok(kept.length > 0);
  await page.click('#addoffcuts');
  await runWith(page, '1000', 'stock');
  const cut = await page.evaluate(() => result.patterns.filter((p) => p.source === 'inventory').map((p) => p.S));
  assert.ok(cut.length > 0 && cut.every((S) => kept.some((o) => o.L === S)), JSON.stringify(cut));
  await page.close();
});

test('the print shows the offcuts in colour and the list without its buttons', async () => {
  const page = await startedPage();
  await runWith(page, '1000');
  await page.emulateMedia({ media: 'print' });
  const look = await page.evaluate(() => ({
    exact: getComputedStyle(document.querySelector('.seg.offcut')).printColorAdjust,
    swatch: getComputedStyle(document.querySelector('#legend span:last-child')).printColorAdjust,
    list: getComputedStyle(document.getElementById('offcutbox')).display,
    buttons: getComputedStyle(document.getElementById('addoffcuts')).display,
  }));
  assert.deepEqual(look, { exact: 'exact', swatch: 'exact', list: 'block', buttons: 'none' });
  await page.close();
});
