// The saw's terms on the page: the trims drawn hatched at both ends of every
// bar, their legend swatch, totals box, order column and pattern details, in
// Turkish and Arabic and in print; with no trim set, the plan is drawn as
// before; and the fields through the run, under every strategy.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileBrowser, openPage, started } from './chromium.mjs';
import { part, pattern, order, plan, withSawTerms } from './plans.mjs';

// Two patterns of 6,000 mm bars with a 5 mm kerf: three bars leave 1,990 mm
// before the trims, two leave 15 mm, all of which trims of 10 + 5 mm take.
const plain = plan(
  [
    pattern('A', 6000, 'inventory', 3, [part('D1', 'Kasa', 2000, '90', '90', 2)], 5),
    pattern('A', 6000, 'purchase', 2, [part('D2', 'Kanat', 2987.5, '45', '45', 2)], 5),
  ],
  [order('A', 6000, 5, 3, 23950, 50)],
  5
);
const trimmedPlan = withSawTerms(plain, 10, 5, 200);

// The page that hand-made plans are drawn on; runs get pages of their own.
let page;
const browser = fileBrowser(async (browser) => {
  page = await openPage(browser);
});

async function draw(r, language = 'tr') {
  await page.evaluate(
    ([r, language]) => {
      setLang(language);
      applyLanguage();
      render(r);
    },
    [r, language]
  );
}

// Per block, its segments: class, drawn share of the strip in %, hatched or not.
const strips = () =>
  page.evaluate(() =>
    [...document.querySelectorAll('#patterns .strip')].map((strip) =>
      [...strip.children].map((s) => [
        s.className,
        Math.round((s.getBoundingClientRect().width / strip.clientWidth) * 1e4) / 100,
        getComputedStyle(s).backgroundImage.startsWith('repeating-linear-gradient'),
      ])
    )
  );

const drawn = () =>
  page.evaluate(() => ({
    legend: [...document.querySelectorAll('#legend span')].map((s) => s.textContent),
    hatchedSwatch: getComputedStyle(document.querySelector('#legend span:last-child')).backgroundImage.startsWith('repeating-linear-gradient'),
    stats: [...document.querySelectorAll('#stats .stat')].map((s) => [s.firstChild.textContent, s.lastChild.textContent]),
    heads: [...document.getElementById('orders').closest('table').tHead.rows[0].cells]
      .filter((c) => getComputedStyle(c).display !== 'none')
      .map((c) => c.textContent),
    orders: [...document.querySelectorAll('#orders tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
    details: [...document.querySelectorAll('#patterns .details > div:last-child')].map((d) => d.textContent),
    titles: [...document.querySelectorAll('#patterns .trim')].map((s) => s.title),
  }));

test('trims are drawn hatched at both ends of every bar, to scale, and counted in the totals and orders', async () => {
  await draw(trimmedPlan);
  const front = (10 / 6000) * 100;
  const end = (5 / 6000) * 100;
  const expected = [
    [['seg trim', front, true], ['seg angle90', (2005 / 60), false], ['seg angle90', (2005 / 60), false], ['seg', (1975 / 60), false], ['seg trim', end, true]],
    // No remnant: the end trim follows the last piece.
    [['seg trim', front, true], ['seg angle45', (2992.5 / 60), false], ['seg angle45', (2992.5 / 60), false], ['seg trim', end, true]],
  ];
  const shown = await strips();
  assert.equal(shown.length, expected.length);
  shown.forEach((segments, k) => {
    assert.deepEqual(segments.map(([c, , h]) => [c, h]), expected[k].map(([c, , h]) => [c, h]), `block ${k + 1}`);
    segments.forEach(([, share], i) => assert.ok(Math.abs(share - expected[k][i][1]) < 0.05, `block ${k + 1} segment ${i}: ${share} %`));
  });

  const d = await drawn();
  assert.deepEqual(d.legend, ['D1', 'D2', 'ARTIK', 'Kırpma']);
  assert.ok(d.hatchedSwatch);
  assert.deepEqual(d.stats.slice(4), [['Kalan artık', '5,925 m'], ['Kırpma payları', '0,075 m']]);
  assert.deepEqual(d.heads, ['Profil', 'Stok mm', 'Boy adedi', 'Depodan kullanılan', 'Yeni satın alınacak', 'Net metre', 'Testere mm', 'Kırpma mm', 'Artık metre', 'Kontrol']);
  // 23,95 m + 50 mm + 75 mm + 5,925 m = 5 × 6 m
  assert.deepEqual(d.orders, [['A', '6.000', '5', '3', '2', '23,95', '50', '75', '5,925', 'OK']]);
  assert.deepEqual(d.details, [
    'Stok: 6.000 mm · Net: 4.000 mm · Testere: 10 mm · Kırpma: 10 + 5 mm · Artık: 1.975 mm / boy',
    'Stok: 6.000 mm · Net: 5.975 mm · Testere: 10 mm · Kırpma: 10 + 5 mm · Artık: 0 mm / boy',
  ]);
  assert.deepEqual(d.titles, ['Kırpma / 10 mm', 'Kırpma / 5 mm', 'Kırpma / 10 mm', 'Kırpma / 5 mm']);
});

test('a trim of 0 beside one that is set is not drawn; with no trim set the plan is drawn as without the saw\'s terms', async () => {
  await draw(withSawTerms(plain, 0, 5, 0));
  assert.deepEqual((await strips()).map((segments) => segments.map(([c]) => c).filter((c) => c === 'seg trim').length), [1, 1]);
  assert.equal((await strips())[0].at(-1)[0], 'seg trim');
  assert.match((await drawn()).details[0], / · Kırpma: 0 \+ 5 mm · /);

  const html = () => page.evaluate(() => document.getElementById('summary').outerHTML + document.getElementById('visual').outerHTML);
  await draw(plain);
  const before = await html();
  // A grip alone, as the engine writes it: no trims, every row's trims 0.
  await draw(withSawTerms(plain, 0, 0, 200));
  assert.equal(await html(), before);
});

test('an offcut that comes off a trimmed bar is its remnant and the end trim', async () => {
  await draw({ ...trimmedPlan, offcuts: [{ code: 'A', L: 1980000, n: 3 }] });
  const look = await page.evaluate(() => ({
    remnant: [...document.querySelector('#patterns .strip').children].map((s) => s.className),
    kept: document.querySelectorAll('#patterns .kept').length,
    list: [...document.querySelectorAll('#offcuts tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
    stats: [...document.querySelectorAll('#stats .stat')].slice(5).map((s) => s.textContent),
    legend: [...document.querySelectorAll('#legend span')].map((s) => s.textContent),
  }));
  assert.deepEqual(look.remnant, ['seg trim', 'seg angle90', 'seg angle90', 'seg offcut', 'seg trim']);
  assert.equal(look.kept, 1);
  assert.deepEqual(look.list, [['A', '1.980', '3']]);
  // Scrap: the 75 mm of trims less the offcuts' three end trims.
  assert.deepEqual(look.stats, ['Kırpma payları0,075 m', 'Kullanılabilir artıklar3 · 5,94 m', 'Hurda0,06 m']);
  assert.deepEqual(look.legend, ['D1', 'D2', 'ARTIK', 'Kullanılabilir artık', 'Kırpma']);
});

test('an offcut list with no entries says that no remnant reaches the minimum length', async () => {
  const list = () =>
    page.evaluate(() => ({
      shown: ['offcutbox', 'offcutnone'].map((id) => getComputedStyle(document.getElementById(id)).display !== 'none'),
      table: getComputedStyle(document.getElementById('offcuts').closest('table')).display,
      note: document.getElementById('offcutnone').textContent,
    }));
  await draw({ ...trimmedPlan, offcuts: [] });
  assert.deepEqual(await list(), { shown: [true, true], table: 'none', note: 'Minimum artık uzunluğuna ulaşan artık yok.' });
  await draw({ ...trimmedPlan, offcuts: [] }, 'en');
  assert.equal((await list()).note, 'No remnant reaches the minimum offcut length.');
  await draw({ ...trimmedPlan, offcuts: [{ code: 'A', L: 1980000, n: 3 }] });
  assert.deepEqual((await list()).shown, [true, false]);
  assert.equal((await list()).table, 'table');
  await draw(trimmedPlan);
  assert.deepEqual((await list()).shown, [false, false]);
});

// The screenshot is kept in the build tree, to be looked at.
test('in Arabic the trims stand at the same ends of the strip and are named as the other lengths', async () => {
  await draw(trimmedPlan, 'ar');
  const look = await page.evaluate(() => {
    const strip = document.querySelector('#patterns .strip').getBoundingClientRect();
    const trims = [...document.querySelectorAll('#patterns .strip')[0].querySelectorAll('.trim')].map((s) => s.getBoundingClientRect());
    return {
      ends: [Math.round(trims[0].left - strip.left), Math.round(strip.right - trims[1].right)],
      details: document.querySelector('#patterns .details > div:last-child').textContent,
      legend: document.querySelector('#legend span:last-child').textContent,
      box: document.querySelectorAll('#stats .stat')[5].firstChild.textContent,
      head: [...document.getElementById('orders').closest('table').tHead.rows[0].cells][7].textContent,
    };
  });
  // The strip's border is a pixel on either side.
  assert.deepEqual(look.ends, [1, 1]);
  assert.ok(look.details.includes(' · التشذيب: 10 + 5 mm · '), look.details);
  assert.deepEqual([look.legend, look.box, look.head], ['تشذيب', 'إجمالي التشذيب', 'التشذيب مم']);
  const dir = join(process.env.QZ_BUILD ?? 'build', 'screenshots');
  mkdirSync(dir, { recursive: true });
  await page.locator('main').screenshot({ path: join(dir, 'saw-ar.png') });
  await draw(trimmedPlan);
});

// Chromium prints no background unless asked to: a page rasterised with the
// trims' hatching and without it must differ.
test('the print shows the hatching of the trims and their swatch', async () => {
  // Trims of 10 % of a 1,000 mm bar, wide enough to show at 30 dpi.
  const wide = withSawTerms(
    plan([pattern('A', 1000, 'purchase', 1, [part('D1', 'x', 700, '90', '90', 1)], 0)], [order('A', 1000, 1, 0, 700, 0)], 0),
    100,
    100,
    0
  );
  await draw(wide);
  await page.emulateMedia({ media: 'print' });
  try {
    const exact = await page.evaluate(() =>
      [document.querySelector('.trim'), document.querySelector('#legend span:last-child')].map((e) => getComputedStyle(e).printColorAdjust)
    );
    assert.deepEqual(exact, ['exact', 'exact']);
  } finally {
    // Emulated screen media would print as the screen shows.
    await page.emulateMedia({ media: null });
  }
  const dir = mkdtempSync(join(tmpdir(), 'qz-print-'));
  const raster = async () => {
    await page.pdf({ path: join(dir, 'plan.pdf'), preferCSSPageSize: true });
    execFileSync('pdftoppm', ['-r', '30', '-png', join(dir, 'plan.pdf'), join(dir, 'page')]);
    const pages = readdirSync(dir).filter((name) => name.startsWith('page')).sort();
    return Buffer.concat(pages.map((name) => readFileSync(join(dir, name))));
  };
  const hatched = await raster();
  const blank = async (selector) => {
    await page.evaluate((selector) => {
      for (const e of document.querySelectorAll(selector)) e.style.background = 'none';
    }, selector);
    return raster();
  };
  const noTrims = await blank('.trim');
  assert.notDeepEqual(noTrims, hatched, 'the trims print');
  assert.notDeepEqual(await blank('#legend span:last-child'), noTrims, 'the swatch prints');
  rmSync(dir, { recursive: true });
  await draw(trimmedPlan);
});

async function runWith(page, fields, priority = 'best') {
  for (const [id, value] of Object.entries(fields)) await page.fill(`#${id}`, value);
  await page.selectOption('#priority', priority);
  await page.click('#run');
  await page.waitForFunction(() => result !== null || document.getElementById('error').textContent !== '', null, {
    timeout: 120000,
  });
}

const saw = { trimFront: '10', trimEnd: '10', grip: '200' };

test('trims of 10 mm and a grip of 200 mm on the sample give bars the saw can cut, drawn with their trims, under every strategy', async () => {
  const live = await started(await openPage(browser()));
  for (const priority of ['best', 'short', 'long', 'optimal', 'stock']) {
    await runWith(live, saw, priority);
    const r = await live.evaluate(() => result);
    assert.ok(r, `${priority}: ${await live.textContent('#error')}`);
    assert.deepEqual([r.trimFront, r.trimEnd, r.grip], [10000, 10000, 200000], priority);
    for (const p of r.patterns) {
      assert.equal(p.trims, 20000, priority);
      assert.equal(p.net + p.kerf + p.trims + p.rem, p.S, priority);
      const behind = p.rem + r.trimEnd;
      assert.ok(behind === 0 || behind >= r.grip, `${priority}: ${behind / 1000} mm behind the last piece`);
    }
    const look = await live.evaluate(() => ({
      ends: [...document.querySelectorAll('#patterns .strip')].map((s) => [s.firstElementChild.className, s.lastElementChild.className]),
      legend: document.querySelector('#legend span:last-child').textContent,
      box: [...document.querySelectorAll('#stats .stat')].find((s) => s.firstChild.textContent === 'Kırpma payları')?.lastChild.textContent,
      rows: [...document.querySelectorAll('#orders tr')].map((tr) => tr.cells.length),
    }));
    assert.deepEqual(look.ends, r.patterns.map(() => ['seg trim', 'seg trim']), priority);
    assert.equal(look.legend, 'Kırpma', priority);
    const bars = r.patterns.reduce((n, p) => n + p.count, 0);
    assert.equal(look.box, (await live.evaluate((m) => fmtMetres(m), bars * 20000)) + ' m', priority);
    assert.deepEqual(look.rows, r.orders.map(() => 10), priority);
    for (const o of r.orders) assert.equal(o.net + o.cut + o.trims + o.rem, o.bars * o.S, priority);
  }
  assert.deepEqual(live.errors, []);
  await live.close();
});

test('a trim or grip that is no length, or trims that leave the default bar no room, are refused in the language shown', async () => {
  const live = await started(await openPage(browser()));
  const cases = [
    [{ trimFront: '-1' }, 125],
    [{ trimFront: '', trimEnd: '-0.5' }, 125],
    [{ trimEnd: '', grip: '-200' }, 125],
    [{ grip: '', trimFront: '3000', trimEnd: '3000' }, 126],
  ];
  for (const lang of ['tr', 'en', 'ar']) {
    await live.selectOption('#language', lang);
    for (const [fields, text] of cases) {
      await runWith(live, fields);
      assert.equal(await live.textContent('#error'), await live.evaluate((n) => T(n), text), `${lang} ${JSON.stringify(fields)}`);
      assert.equal(await live.evaluate(() => result), null);
      assert.ok(await live.evaluate(() => document.getElementById('summary').classList.contains('hidden')));
    }
    await runWith(live, { trimFront: '', trimEnd: '' });
  }
  await live.close();
});

test('with the fields empty or 0 the sample is planned and drawn as at start-up', async () => {
  const live = await started(await openPage(browser()));
  const shown = () => live.evaluate(() => document.getElementById('summary').outerHTML + document.getElementById('visual').outerHTML);
  const atStart = await shown();
  for (const value of ['', '0']) {
    await runWith(live, { trimFront: value, trimEnd: value, grip: value });
    const r = await live.evaluate(() => result);
    assert.deepEqual(['trimFront', 'trimEnd', 'grip'].filter((key) => key in r), [], value);
    assert.equal(await shown(), atStart, value);
  }
  await live.close();
});
