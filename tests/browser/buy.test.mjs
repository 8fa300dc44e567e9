// The lengths that can be bought, with their prices, on the page: their
// table, what a run and the project file take of it, the purchase list, its
// CSV and print, the quality line in money; with the table empty, the plan
// as before.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { downloadOf, fileBrowser, startedPage } from './chromium.mjs';

const browser = fileBrowser();

// Each row through the controls: the add button, typing, the unit selector.
async function fillBuyTable(page, buy) {
  for (const [code, length, price, per] of buy) {
    await page.click('#addBuy');
    const fields = page.locator('#buyRows tr:last-child input');
    await fields.nth(0).fill(code);
    await fields.nth(1).fill(length);
    await fields.nth(2).fill(price);
    if (per) await page.selectOption('#buyRows tr:last-child select', per);
  }
}

const buyTable = (page) =>
  page.evaluate(() => [...document.querySelectorAll('#buyRows tr')].map((tr) => [...tr.querySelectorAll('input, select')].map((e) => e.value)));

async function openFile(page, file) {
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => document.getElementById('file').files.length === 0);
}

const planShown = (page) =>
  page.evaluate(() => result !== null && !document.getElementById('summary').classList.contains('hidden'));

test('the table reads as the job takes it, hides the plan when edited, and is relabelled', async () => {
  const page = await startedPage(browser());
  const job = () => page.evaluate(() => readJob().buyRows);
  assert.equal(await job(), undefined);
  // An empty row, its selector changed or not, is no row.
  await fillBuyTable(page, [['', '', '', 'm']]);
  assert.equal(await job(), undefined);
  assert.equal(await planShown(page), false);

  await page.click('#run');
  await fillBuyTable(page, [[' T64 F 01 ', '6000', '10', 'm'], ['', '6500', '66', ''], ['B', '5000', '', 'm']]);
  assert.equal(await planShown(page), false);
  // Empty rows stay, so that a message names a row by its place in the table.
  assert.deepEqual(await job(), [['', '', '', ''], ['T64 F 01', '6000', '10', 'm'], ['', '6500', '66', 'bar'], ['B', '5000', '', '']]);

  await page.selectOption('#language', 'en');
  const labels = await page.evaluate(() => {
    const row = document.querySelector('#buyRows tr');
    return {
      fields: [...row.querySelectorAll('input, select')].map((e) => e.getAttribute('aria-label')),
      units: [...row.querySelector('select').options].map((o) => o.text),
      remove: row.querySelector('button').textContent,
      heads: [...document.getElementById('buyRows').closest('table').tHead.rows[0].cells].map((c) => c.textContent),
    };
  });
  assert.deepEqual(labels, {
    fields: ['Profile', 'Length (mm)', 'Price', 'Price unit'],
    units: ['per bar', 'per m'],
    remove: 'Delete',
    heads: ['Profile', 'Length (mm)', 'Price', 'Price unit', ''],
  });
  await page.click('#addBuy');
  assert.deepEqual(await page.$$eval('#buyRows tr:last-child option', (os) => os.map((o) => o.text)), ['per bar', 'per m']);

  await page.click('#run');
  await page.click('#buyRows tr:nth-child(2) button');
  assert.equal(await planShown(page), false);
  assert.deepEqual((await job()).map(([code]) => code), ['', '', 'B', '']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the project keeps the buyable lengths; a file without them opens with the table empty', async () => {
  const page = await startedPage(browser());
  const plain = (await downloadOf(page, '#save')).bytes.toString('utf8');
  assert.deepEqual(Object.keys(JSON.parse(plain)), ['project', 'stock', 'kerf', 'stocks', 'priority', 'rows']);

  const buy = [['T64 F 01', '6000', '10', 'm'], ['', '', '', ''], ['', '6500', '66', 'bar'], ['B', '5000', '', '']];
  await fillBuyTable(page, buy);
  const file = await downloadOf(page, '#save');
  const doc = JSON.parse(file.bytes.toString('utf8'));
  assert.deepEqual(Object.keys(doc).slice(6), ['buy']);
  assert.deepEqual(doc.buy, buy);

  await page.click('#addBuy');
  await openFile(page, file.path);
  // A row without a price shows the selector's first unit.
  assert.deepEqual(await buyTable(page), buy.map((row) => [...row.slice(0, 3), row[3] || 'bar']));
  assert.equal((await downloadOf(page, '#save')).bytes.toString('utf8'), file.bytes.toString('utf8'));

  await openFile(page, { name: 'old.json', mimeType: 'application/json', buffer: Buffer.from(plain) });
  assert.deepEqual(await buyTable(page), []);
  assert.equal((await downloadOf(page, '#save')).bytes.toString('utf8'), plain);
  assert.deepEqual(page.errors, []);
  await page.close();
});

async function runWith(page, priority) {
  await page.selectOption('#priority', priority);
  await page.click('#run');
  await page.waitForFunction(() => result !== null || document.getElementById('error').textContent !== '', null, {
    timeout: 120000,
  });
}

test('a bad row is refused with its message and its place in the table, in the language shown', async () => {
  const page = await startedPage(browser());
  const cases = [
    // language, rows, message
    ['tr', [['T64 F 01', 'abc', '10', 'bar']], 'Geçersiz satın alınabilir boy, satır 1'],
    ['en', [['', '', '', ''], ['T64 F 01', '6000', '-1', 'm']], 'Invalid buyable length, row 2'],
    ['en', [['T64 F 01', '6000', '10', 'm'], ['', '', '', ''], ['t64 f 01', '6500', '', '']], 'Price all buyable lengths of a code, or none; row 3'],
    ['ar', [['T64 F 01', '6', '10', 'bar']], 'طول قابل للشراء غير صالح، الصف 1'],
  ];
  for (const [language, rows, message] of cases) {
    await page.selectOption('#language', language);
    await page.evaluate(() => document.getElementById('buyRows').replaceChildren());
    await fillBuyTable(page, rows);
    await runWith(page, 'best');
    assert.equal(await page.textContent('#error'), message, message);
    assert.equal(await planShown(page), false, message);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The sample with nothing on hand, its profile bought at 10 a metre in
// 6,000 mm bars and at 66 a bar in 6,500 mm: "best" leaves room, its offer
// runs "stock", which proves the cheapest purchase.
test('the sample bought at prices: the cheapest purchase proven, its list, total and CSV', async () => {
  const page = await startedPage(browser());
  await page.evaluate(() => document.getElementById('stockRows').replaceChildren());
  await fillBuyTable(page, [['T64 F 01', '6000', '10', 'm'], ['T64 F 01', '6500', '66', 'bar']]);
  await runWith(page, 'best');
  assert.equal(await page.isVisible('#offer'), true);
  await page.click('#offer');
  await page.waitForFunction(() => result !== null, null, { timeout: 120000 });
  const shown = await page.evaluate(() => ({
    priority: document.getElementById('priority').value,
    quality: document.getElementById('qualityText').textContent,
    list: [...document.querySelectorAll('#purchasebox tr')].map((tr) => [...tr.cells].map((c) => c.textContent)),
    csvButton: !document.getElementById('purchasecsv').classList.contains('hidden'),
  }));
  assert.deepEqual(shown, {
    priority: 'stock',
    quality: 'Plan kalitesi: optimum olduğu kanıtlandı · satın alma maliyeti mümkün olan en düşük',
    list: [
      ['Profil', 'Boy mm', 'Alınacak boy', 'Boy fiyatı', 'Tutar'],
      ['T64 F 01', '6.000', '116', '60,00', '6.960,00'],
      ['T64 F 01', '6.500', '2', '66,00', '132,00'],
      ['Toplam', '', '', '', '7.092,00'],
    ],
    csvButton: true,
  });
  // The list is what the orders buy, at the price of a bar the engine made.
  const orders = await page.evaluate(() => result.orders.map((o) => [o.S / 1000, o.purchase, o.price]));
  assert.deepEqual(orders, [[6000, 116, 60000], [6500, 2, 66000]]);

  const file = await downloadOf(page, '#purchasecsv');
  assert.equal(file.name, 'QZ_Satinalma.csv');
  assert.equal(
    file.bytes.toString('utf8'),
    '\uFEFF"Profil";"Boy mm";"Alınacak boy";"Boy fiyatı";"Tutar"\r\n"T64 F 01";"6.000";"116";"60,00";"6.960,00"\r\n'
      + '"T64 F 01";"6.500";"2";"66,00";"132,00"\r\n"Toplam";"";"";"";"7.092,00"',
  );

  await page.selectOption('#language', 'en');
  assert.equal(await page.textContent('#qualityText'), 'Plan quality: proven optimal · buys at the least cost possible');
  assert.deepEqual(await page.$$eval('#purchasebox th', (ths) => ths.map((th) => th.textContent)), ['Profile', 'Length mm', 'Bars to buy', 'Price per bar', 'Amount']);
  assert.equal(await page.textContent('#purchasebox tfoot td'), 'Total');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The print's pages as pictures, which hold what a PDF's bytes (its dates) do not.
async function printed(page) {
  const dir = mkdtempSync(join(tmpdir(), 'qz-buy-'));
  try {
    await page.pdf({ path: join(dir, 'plan.pdf'), preferCSSPageSize: true });
    execFileSync('pdftoppm', ['-r', '30', '-png', join(dir, 'plan.pdf'), join(dir, 'page')]);
    return readdirSync(dir).filter((name) => name.startsWith('page')).sort().map((name) => readFileSync(join(dir, name)));
  } finally {
    rmSync(dir, { recursive: true });
  }
}

const drawnPlan = (page) => page.evaluate(() => document.getElementById('summary').innerHTML + document.getElementById('visual').innerHTML);

test('with its rows empty the table changes nothing: the plan, its drawing and its print are the sample\'s', async () => {
  const page = await startedPage(browser());
  const before = { drawn: await drawnPlan(page), print: await printed(page) };
  await fillBuyTable(page, [['', '', '', 'm'], ['', '', '', '']]);
  await runWith(page, 'best');
  assert.equal(await page.evaluate(() => JSON.stringify(result) === JSON.stringify(samplePlan.plan)), true);
  assert.equal(await drawnPlan(page), before.drawn);
  assert.deepEqual(await printed(page), before.print);
  assert.deepEqual(await page.evaluate(() => ['purchasebox', 'purchasecsv'].map((id) => document.getElementById(id).classList.contains('hidden'))), [true, true]);
  await page.close();
});

// A code without prices beside the sample's profile at prices: its bars are
// listed without price or amount. The screenshot and the print are kept in
// the build tree, to be looked at.
test('in Arabic and in print the list stands with the order table, its button left out', async () => {
  const page = await startedPage(browser());
  await page.evaluate(() => document.getElementById('stockRows').replaceChildren());
  await page.fill('#paste', 'X 9\tD9\tPart\t2000\t2');
  await page.click('#import');
  await fillBuyTable(page, [['T64 F 01', '6000', '10', 'm'], ['T64 F 01', '6500', '66', 'bar']]);
  await page.selectOption('#language', 'ar');
  await runWith(page, 'stock');
  const list = await page.$$eval('#purchasebox tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));
  assert.deepEqual(list.slice(1), [
    ['T64 F 01', '6.000', '116', '60,00', '6.960,00'],
    ['T64 F 01', '6.500', '2', '66,00', '132,00'],
    ['X 9', '6.000', '1', '', ''],
    ['الإجمالي', '', '', '', '7.092,00'],
  ]);
  const box = await page.evaluate(() => {
    const table = document.getElementById('purchases').closest('table').getBoundingClientRect();
    const first = document.querySelector('#purchasebox th').getBoundingClientRect();
    return { direction: getComputedStyle(document.getElementById('purchasebox')).direction, firstAtRight: Math.round(table.right - first.right) };
  });
  assert.deepEqual(box, { direction: 'rtl', firstAtRight: 0 });
  const dir = join(process.env.QZ_BUILD ?? 'build', 'screenshots');
  mkdirSync(dir, { recursive: true });
  // A window as tall as the page, so that no sticky heading stands over a row.
  await page.setViewportSize({ width: 1280, height: await page.evaluate(() => document.documentElement.scrollHeight) });
  await page.locator('main').screenshot({ path: join(dir, 'buy-ar.png') });
  await page.pdf({ path: join(dir, 'buy-ar.pdf'), preferCSSPageSize: true });

  await page.emulateMedia({ media: 'print' });
  const shown = await page.evaluate(() => ['purchasebox', 'purchasecsv'].map((id) => getComputedStyle(document.getElementById(id)).display));
  assert.deepEqual(shown, ['block', 'none']);
  await page.close();
});
