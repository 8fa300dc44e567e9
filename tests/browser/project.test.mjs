// The project file and the two CSV files, through the real buttons, file input and downloads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { downloadOf, fileBrowser, scrollRows, startedPage } from './chromium.mjs';

const browser = fileBrowser();

// timeout: as long as a large file may take on a busy machine.
async function openFile(page, file, timeout = 30000) {
  await page.setInputFiles('#file', file);
  await page.waitForFunction(() => document.getElementById('file').files.length === 0, null, { timeout });
}

// Every input as the page holds it, the angle selectors of empty rows included.
const inputs = (page) =>
  page.evaluate(() => {
    const values = (id) =>
      [...document.querySelectorAll(`#${id} tr`)].map((tr) =>
        [...tr.querySelectorAll('input, select')].map((e) => e.value),
      );
    const field = (id) => document.getElementById(id).value;
    return {
      project: field('project'),
      stock: field('stock'),
      kerf: field('kerf'),
      priority: field('priority'),
      stocks: values('stockRows'),
      rows: values('rows'),
    };
  });

const planShown = (page) =>
  page.evaluate(() => result !== null && !document.getElementById('summary').classList.contains('hidden'));

const csvOf = (rows) => '\uFEFF' + rows.map((row) => row.map((v) => `"${v}"`).join(';')).join('\r\n');

const orders = [
  ['T64 F 01', '5.000', '100', '100', '0', '483', '1.800', '15,2'],
  ['T64 F 01', '6.000', '10', '10', '0', '55', '360', '4,64'],
  ['T64 F 01', '6.500', '25', '25', '0', '145', '1.440', '16,06'],
];

const cuts = (inventory) =>
  [
    [1, '5.000', 100, 'D04', 'Kasa düşey', '2.580', '90°', '45°', 1, 100, '152'],
    [1, '5.000', 100, 'D04', 'Kasa yatay', '1.250', '90°', '90°', 1, 100, '152'],
    [1, '5.000', 100, 'D01', 'Kasa yatay', '1.000', '45°', '45°', 1, 100, '152'],
    [2, '6.000', 10, 'D01', 'Kasa yatay', '1.000', '45°', '45°', 5, 50, '464'],
    [2, '6.000', 10, 'D01', 'Kasa düşey', '500', '45°', '45°', 1, 10, '464'],
    [3, '6.500', 8, 'D01', 'Kasa yatay', '1.000', '45°', '45°', 6, 48, '464'],
    [4, '6.500', 1, 'D01', 'Kasa yatay', '1.000', '45°', '45°', 2, 2, '440'],
    [4, '6.500', 1, 'D01', 'Kasa düşey', '500', '45°', '45°', 8, 8, '440'],
    [5, '6.500', 15, 'D01', 'Kasa düşey', '500', '45°', '45°', 12, 180, '428'],
    [6, '6.500', 1, 'D01', 'Kasa düşey', '500', '45°', '45°', 2, 2, '5.488'],
  ].map(([tip, S, count, ...rest]) => [tip, 'T64 F 01', S, inventory, count, ...rest]);

test('the sample plan exports both CSV files, in Turkish and in English', async () => {
  const page = await startedPage(browser());
  const sourceHeading = () => page.evaluate(() => T(76));

  const turkishOrders = await downloadOf(page, '#csv');
  assert.equal(turkishOrders.name, 'QZ_Siparis.csv');
  assert.deepEqual(turkishOrders.bytes.subarray(0, 4), Buffer.from([0xef, 0xbb, 0xbf, 0x22]));
  const orderHead = 'Profil|Stok mm|Boy adedi|Depodan kullanılan|Yeni satın alınacak|Net metre|Testere mm|Artık metre'.split('|');
  assert.equal(turkishOrders.bytes.toString('utf8'), csvOf([orderHead, ...orders]));

  const turkishCuts = await downloadOf(page, '#detailcsv');
  assert.equal(turkishCuts.name, 'QZ_Imalat.csv');
  const cutHead = 'Tip|Profil|Stok mm|?|Kaç boy|Poz|Parça|Kesim mm|Sol açı|Sağ açı|Adet / boy|Toplam adet|Artık mm / boy'
    .split('|')
    .with(3, await sourceHeading());
  assert.equal(turkishCuts.bytes.toString('utf8'), csvOf([cutHead, ...cuts('Depo')]));

  await page.selectOption('#language', 'en');
  const englishOrders = await downloadOf(page, '#csv');
  const orderHeadEn = 'Profile|Stock mm|Stock quantity|Used from inventory|New purchase|Net metres|Kerf mm|Remnant metres'.split('|');
  assert.equal(englishOrders.bytes.toString('utf8'), csvOf([orderHeadEn, ...orders]));
  const englishCuts = await downloadOf(page, '#detailcsv');
  const cutHeadEn = 'Pattern|Profile|Stock mm|?|Stock bars|Position|Part|Cut mm|Left angle|Right angle|Qty / bar|Total quantity|Remnant mm / bar'
    .split('|')
    .with(3, await sourceHeading());
  assert.equal(englishCuts.bytes.toString('utf8'), csvOf([cutHeadEn, ...cuts('Inventory')]));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('saving and opening gives back every input, also twice from the same file', async () => {
  const page = await startedPage(browser());
  await page.fill('#project', ' Mutfak "Ön" ');
  await page.fill('#stock', '6000.5');
  await page.fill('#kerf', '');
  await page.selectOption('#priority', 'long');
  await page.click('#addStock');
  await page.click('#add');
  await page.locator('#rows tr').last().locator('select').first().selectOption('45');
  await page.click('#add');
  await page.locator('#rows tr').last().locator('input').first().fill('t64 f 01');
  const saved = await inputs(page);

  const file = await downloadOf(page, '#save');
  assert.equal(file.name, 'QZ_CUTTING_Proje.json');
  const text = file.bytes.toString('utf8');
  const head = '{\n  "project": " Mutfak \\"Ön\\" ",\n  "stock": "6000.5",\n  "kerf": "",\n';
  assert.ok(text.startsWith(head));
  assert.ok(text.endsWith('\n}') && !text.endsWith('\n}\n'));

  await page.click('#sample');
  await page.evaluate(() => (document.getElementById('error').textContent = 'kept'));
  await openFile(page, file.path);
  // The empty row with a changed angle was saved as empty and comes back at 90°.
  const expected = { ...saved, rows: saved.rows.map((r, i) => (i === 4 ? ['', '', '', '', '90', '90', ''] : r)) };
  assert.deepEqual(await inputs(page), expected);
  assert.equal(await planShown(page), false);
  assert.equal(await page.locator('#error').textContent(), 'kept');

  await page.fill('#project', 'changed');
  await page.click('#add');
  await openFile(page, file.path);
  assert.deepEqual(await inputs(page), expected);
  await page.close();
});

test('a file that is not a project leaves the page as it was', async () => {
  const page = await startedPage(browser());
  const before = await inputs(page);
  const files = [
    ['{"rows": [', await page.evaluate(() => {
      try {
        JSON.parse('{"rows": [');
      } catch (e) {
        return e.message;
      }
    })],
    ['{"project": "x", "rows": [["A", "D1"]]}', 'Geçersiz proje dosyası'],
    ['null', 'Geçersiz proje dosyası'],
  ];
  for (const [text, message] of files) {
    await openFile(page, { name: 'bad.json', mimeType: 'application/json', buffer: Buffer.from(text) });
    assert.equal(await page.locator('#error').textContent(), message, text);
    assert.deepEqual(await inputs(page), before, text);
    assert.equal(await planShown(page), true, text);
  }
  await page.close();
});

test('opening skips a byte-order mark and replaces bytes that are not UTF-8', async () => {
  const page = await startedPage(browser());
  const doc = Buffer.from(
    '{"project": "Proje X", "stock": "6000,5", "rows": [["A", "D1", "P", 100, 2, 45]], "stocks": [["A", 7000]]}',
  );
  const bytes = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), doc]);
  bytes[bytes.indexOf('X')] = 0xff;
  await openFile(page, { name: 'bom.json', mimeType: 'application/json', buffer: bytes });
  assert.deepEqual(await inputs(page), {
    project: 'Proje \uFFFD',
    stock: '',
    kerf: '',
    priority: 'best',
    stocks: [['A', '7000', '0']],
    rows: [['A', 'D1', 'P', '100', '45', '45', '2']],
  });
  assert.equal(await page.locator('#error').textContent(), '');
  await page.close();
});

test('a project of 20,000 cut rows comes back whole through open and save', async () => {
  const page = await startedPage(browser());
  const angles = ['45', '90'];
  const rows = Array.from({ length: 20000 }, (_, i) => [
    `P${i % 37}`, `D${i}`, i % 11 ? `Parça ${i}` : '', String(100 + (i % 5000)), String(1 + (i % 9)),
    angles[i % 2], angles[(i >> 1) % 2],
  ]);
  const project = { project: 'Büyük iş', stock: '6000', kerf: '4', stocks: [['P1', '6500', '3']], priority: 'long', rows };
  const text = JSON.stringify(project, null, 2);
  await openFile(page, { name: 'big.json', mimeType: 'application/json', buffer: Buffer.from(text) }, 0);
  // Rows far out of view are as high as a row in view, and the last one, scrolled to, shows its values in the columns of the first.
  const box = (tr) => tr.evaluate((tr) => [...tr.cells].map((td) => [Math.round(td.getBoundingClientRect().width), td.getBoundingClientRect().height]));
  const [first, second] = [await box(page.locator('#rows tr').first()), await box(page.locator('#rows tr').nth(1))];
  const height = first[0][1] + 19999 * second[0][1];
  const body = await page.evaluate(() => document.getElementById('rows').getBoundingClientRect().height);
  assert.ok(Math.abs(body - height) < 1, `table body ${body} px high, not ${height}`);
  const last = page.locator('#rows tr').last();
  await scrollRows(page, 1);
  await page.waitForFunction(() => document.querySelector('#rows tr:last-child input'));
  assert.deepEqual(await box(last), second);
  assert.deepEqual((await box(last)).map(([width]) => width), first.map(([width]) => width));
  const shown = await last.evaluate((tr) => [...tr.querySelectorAll('input, select')].map((e) => e.value));
  const [c, p, n, l, q, a, b] = rows[19999];
  assert.deepEqual(shown, [c, p, n, l, a, b, q]);

  const saved = await downloadOf(page, '#save');
  assert.equal(saved.bytes.toString('utf8'), text);
  await page.close();
});

test("the saw's terms are saved when set and opened again; a file without them opens with the fields empty", async () => {
  const page = await startedPage(browser());
  const saw = () => page.evaluate(() => ['trimFront', 'trimEnd', 'grip'].map((id) => document.getElementById(id).value));
  const plainSave = JSON.parse((await downloadOf(page, '#save')).bytes.toString('utf8'));
  assert.deepEqual(Object.keys(plainSave), ['project', 'stock', 'kerf', 'stocks', 'priority', 'rows']);

  await page.fill('#trimFront', '10');
  await page.fill('#trimEnd', '0');
  await page.fill('#grip', '200.5');
  const file = await downloadOf(page, '#save');
  const doc = JSON.parse(file.bytes.toString('utf8'));
  assert.deepEqual(Object.keys(doc).slice(6), ['trimFront', 'grip']);
  assert.deepEqual([doc.trimFront, doc.grip], ['10', '200.5']);

  await page.fill('#trimFront', '1');
  await page.fill('#trimEnd', '2');
  await openFile(page, file.path);
  assert.deepEqual(await saw(), ['10', '', '200.5']);

  await openFile(page, { name: 'old.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(plainSave)) });
  assert.deepEqual(await saw(), ['', '', '']);
  assert.equal(await planShown(page), false);
  await page.close();
});
