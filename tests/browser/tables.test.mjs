// The page document as written, its labelling, and the two input tables:
// building rows, reading them back, relabelling them, and the sample project.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileBrowser, openPage, pageUrl, scrollRows, started } from './chromium.mjs';

const browser = fileBrowser();

// The markup exactly as assembled: scripts off, so nothing has relabelled or filled it.
async function asWritten() {
  const context = await browser().newContext({ javaScriptEnabled: false });
  const page = await context.newPage();
  await page.goto(pageUrl());
  return page;
}

// The live page after its start-up, which ends with a plan or a message on screen.
// Each test then sets up the state it needs itself.
async function live() {
  return started(await openPage(browser()));
}

const labelled = [
  [0, '', ' • V1.0'],
  [1, '01 / ', ''],
  [2, '', ' '],
  [3, '', ' '],
  [4, '', ' '],
  [127, '', ' '],
  [128, '', ' '],
  [129, '', ' '],
  [115, '', ' '],
  ...[69, 71, 70, 79, 80, 81, 82, 87, 110, 22, 3, 73, 138, 139, 140, 22, 141, 142, 143].map((n) => [n, '', '']),
  ...[5, 6, 7, 8, 9, 10, 11, 12, 13, 85, 86, 14, 64, 84, 16, 17, 94].map((n) => [n, '', '']),
  [18, '02 / ', ''],
  ...[91, 19, 20, 152, 21, 22, 23, 24, 74, 75, 25, 26, 134, 27, 28].map((n) => [n, '', '']),
  ...[146, 22, 147, 148, 149, 150, 151].map((n) => [n, '', '']),
  ...[119, 120, 121, 133, 22, 124, 14].map((n) => [n, '', '']),
  [29, '03 / ', ''],
  [65, '', ''],
  [108, '03 / ', ''],
  ...[99, 100, 101, 102, 103, 104, 98, 66, 67, 68].map((n) => [n, '', '']),
];

function labelledElements(page) {
  return page.$$eval('[data-i]', (els) =>
    els.map((e) => ({ i: Number(e.dataset.i), prefix: e.dataset.prefix ?? '', suffix: e.dataset.suffix ?? '', text: e.textContent }))
  );
}

test('the document holds every element in its place', async () => {
  const page = await asWritten();
  const ids = {
    language: 'SELECT', project: 'INPUT', stock: 'INPUT', kerf: 'INPUT', addStock: 'BUTTON', priority: 'SELECT',
    stockRows: 'TBODY', add: 'BUTTON', clear: 'BUTTON', sample: 'BUTTON', save: 'BUTTON', load: 'BUTTON',
    file: 'INPUT', rows: 'TBODY', paste: 'TEXTAREA', import: 'BUTTON', run: 'BUTTON', error: 'DIV',
    summary: 'SECTION', resultTitle: 'H2', stats: 'DIV', csv: 'BUTTON', detailcsv: 'BUTTON', print: 'BUTTON',
    orders: 'TBODY', visual: 'SECTION', legend: 'DIV', patterns: 'DIV',
    progress: 'DIV', progressText: 'SPAN', cancel: 'BUTTON', quality: 'P', qualityText: 'SPAN', offer: 'BUTTON',
    labels: 'BUTTON', labelview: 'SECTION', labelformat: 'SELECT', labelcsv: 'BUTTON', labelcount: 'SPAN', labelsheets: 'DIV',
    offcut: 'INPUT', offcutbox: 'DIV', offcutcsv: 'BUTTON', addoffcuts: 'BUTTON', offcuts: 'TBODY',
    trimFront: 'INPUT', trimEnd: 'INPUT', grip: 'INPUT', trimsHead: 'TH', offcutnone: 'P',
    buybox: 'DIV', addBuy: 'BUTTON', buyRows: 'TBODY', purchasebox: 'DIV', purchases: 'TBODY', purchaseTotal: 'TD',
    purchasecsv: 'BUTTON',
  };
  for (const [id, tag] of Object.entries(ids)) {
    assert.equal(await page.$eval(`#${id}`, (e) => e.tagName), tag, id);
  }

  const doc = await page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const field = (id) => [$(id).type, $(id).value, $(id).min, $(id).step];
    const heads = (id) => [...$(id).closest('table').tHead.rows[0].cells].map((c) => c.textContent);
    return {
      lang: document.documentElement.lang,
      title: document.title,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]').content,
      body: [...document.body.children].map((e) => e.tagName),
      sections: [...document.querySelectorAll('main > section')].map((s) => [s.id, s.className]),
      header: [...document.querySelector('header').children].map((e) => e.tagName),
      heading: [document.querySelector('h1').textContent, document.querySelector('h1 em').textContent],
      logo: [$('language').closest('header').querySelector('img').alt, document.querySelector('img').src.slice(0, 22)],
      languages: [...$('language').options].map((o) => [o.value, o.text]),
      languageLabel: $('language').getAttribute('aria-label'),
      selected: [$('language').value, $('priority').value],
      priorities: [...$('priority').options].map((o) => o.value),
      project: [$('project').type, $('project').value],
      numbers: [field('stock'), field('kerf'), field('trimFront'), field('trimEnd'), field('grip')],
      file: [$('file').type, $('file').accept, $('file').hidden],
      scroll: $('rows').closest('.scroll') !== null && $('stockRows').closest('.scroll') === null,
      stockbox: $('stockRows').closest('.stockbox').contains($('priority')),
      heads: [heads('stockRows').length, heads('rows').length, heads('orders').length],
      emptyLastHead: [heads('stockRows')[3], heads('rows')[7]],
      bodies: ['stockRows', 'rows', 'orders'].map((id) => $(id).rows.length),
      primary: $('run').classList.contains('primary'),
      noprint: $('csv').parentElement.classList.contains('noprint'),
      placeholder: $('paste').placeholder,
      version: document.querySelector('footer small .version').textContent,
    };
  });
  assert.deepEqual(doc, {
    lang: 'tr',
    title: 'QZ CUTTING OPTIMIZATION',
    charset: 'UTF-8',
    viewport: 'width=device-width,initial-scale=1',
    body: ['HEADER', 'MAIN', 'FOOTER', 'SCRIPT'],
    sections: [['', 'noprint'], ['summary', 'hidden'], ['visual', 'hidden'], ['labelview', 'hidden']],
    header: ['IMG', 'DIV', 'SELECT'],
    heading: ['QZ CUTTING OPTIMIZATION', 'CUTTING'],
    logo: ['QZ', 'data:image/png;base64,'],
    languages: [
      ['tr', 'Türkçe'], ['en', 'English'], ['de', 'Deutsch'], ['fr', 'Français'], ['es', 'Español'],
      ['it', 'Italiano'], ['pt', 'Português'], ['ru', 'Русский'], ['ar', 'العربية'], ['zh', '中文'], ['pl', 'Polski'],
    ],
    languageLabel: 'Language',
    selected: ['tr', 'best'],
    priorities: ['best', 'short', 'long', 'optimal', 'stock'],
    project: ['text', 'Yeni proje'],
    numbers: [['number', '6000', '1', 'any'], ['number', '6', '0', 'any'], ...Array(3).fill(['number', '', '0', 'any'])],
    file: ['file', '.json', true],
    scroll: true,
    stockbox: true,
    // The order table's trims column is hidden until a plan trims its bars.
    heads: [4, 8, 10],
    emptyLastHead: ['', ''],
    bodies: [0, 0, 0],
    primary: true,
    noprint: true,
    placeholder: 'Excel satırlarını buraya yapıştır…',
    version: 'V1.0',
  });

  const marks = await labelledElements(page);
  assert.deepEqual(marks.map((m) => [m.i, m.prefix, m.suffix]), labelled);
  assert.equal(await page.$eval('#resultTitle [data-i]', (e) => e.dataset.i), '18');
  await page.context().close();

  const started = await live();
  assert.deepEqual(await started.evaluate(() => [...document.body.children].map((e) => e.tagName)), ['HEADER', 'MAIN', 'FOOTER', 'SCRIPT']);
  await started.close();
});

test('the page is one file: each end tag once, the logo 300 × 174 with a clear background', async () => {
  const html = readFileSync(process.env.QZ_PAGE, 'utf8');
  for (const tag of ['</head>', '</body>']) assert.equal(html.split(tag).length - 1, 1, tag);
  assert.doesNotMatch(html, /\s(src|href)="(?!data:|#)/);

  const page = await live();
  const logo = await page.evaluate(() => {
    const img = document.querySelector('header img');
    const canvas = document.createElement('canvas');
    [canvas.width, canvas.height] = [img.naturalWidth, img.naturalHeight];
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    return [img.naturalWidth, img.naturalHeight, g.getImageData(0, 0, 1, 1).data[3]];
  });
  assert.deepEqual(logo, [300, 174, 0]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('labelling writes prefix, text and suffix in the current language', async () => {
  const written = await asWritten();
  const turkish = await labelledElements(written);
  await written.context().close();

  const page = await live();
  // The markup's initial texts are the Turkish labels.
  const expected = await page.evaluate((marks) => {
    setLang('tr');
    return marks.map((m) => m.prefix + T(m.i) + m.suffix);
  }, turkish);
  assert.deepEqual(turkish.map((m) => m.text), expected);

  await page.evaluate(() => {
    setLang('en');
    label();
    labelRows();
  });
  for (const m of await labelledElements(page)) {
    assert.equal(m.text, await page.evaluate((m) => m.prefix + T(m.i) + m.suffix, m));
  }
  const shown = await page.evaluate(() => ({
    subtitle: document.querySelector('.subtitle').textContent,
    input: document.querySelector('main h2').textContent,
    project: document.getElementById('project').previousElementSibling.textContent,
    plan: document.querySelector('#visual h2').textContent,
    priority: [...document.getElementById('priority').options].map((o) => [o.value, o.text]),
    languages: [...document.getElementById('language').options].map((o) => o.text).join(' '),
  }));
  assert.deepEqual(shown, {
    subtitle: 'Professional profile cutting plan • V1.0',
    input: '01 / Project and cutting input',
    project: 'Project ',
    plan: '03 / Grouped visual production plan',
    priority: [['best', 'Best fit'], ['short', 'Shortest first'], ['long', 'Longest first'], ['optimal', 'Least material (optimal)'], ['stock', 'Stock first (optimal)']],
    languages: 'Türkçe English Deutsch Français Español Italiano Português Русский العربية 中文 Polski',
  });
  await page.close();
});

// What a cut row shows: its five fields in screen order, both angles and their option labels.
function cutRowsShown(page) {
  return page.$$eval('#rows tr', (trs) =>
    trs.map((tr) => ({
      cells: [...tr.cells].map((td) => td.firstElementChild.tagName),
      fields: [...tr.querySelectorAll('input')].map((f) => f.value),
      angles: [...tr.querySelectorAll('select')].map((s) => s.options[s.selectedIndex].text),
    }))
  );
}

test('addRow fills the fields and picks each angle by the fall-back rule', async () => {
  const page = await live();
  const cases = [
    ['no argument', null, ['', '', '', '', ''], ['90°', '90°']],
    ['five values', ['A', 'P', 'N', '100', '2'], ['A', 'P', 'N', '100', '2'], ['90°', '90°']],
    ['one angle for both ends', ['A', 'P', 'N', '100', '2', '45'], ['A', 'P', 'N', '100', '2'], ['45°', '45°']],
    ['own right angle', ['A', 'P', 'N', '100', '2', '45', '90'], null, ['45°', '90°']],
    ['degree sign', ['A', 'P', 'N', '100', '2', '45°'], null, ['90°', '90°']],
    ['leading blank', ['A', 'P', 'N', '100', '2', ' 45'], null, ['90°', '90°']],
    ['other angle', ['A', 'P', 'N', '100', '2', '30', '45'], null, ['90°', '45°']],
    ['numbers', ['A', 'P', 'N', 1234.5, 7, 45], ['A', 'P', 'N', '1234.5', '7'], ['45°', '45°']],
    ['nulls fall back', [null, 'P', undefined, '1', '2', '45', null], ['', 'P', '', '1', '2'], ['45°', '45°']],
    ['null left angle', ['A', 'P', 'N', '1', '2', null, '45'], null, ['90°', '45°']],
  ];
  const shown = await page.evaluate((cases) => {
    $('rows').replaceChildren();
    for (const [, v] of cases) (v === null ? addRow() : addRow(v));
  }, cases).then(() => cutRowsShown(page));
  cases.forEach(([name, , fields, angles], k) => {
    assert.deepEqual(shown[k].cells, ['INPUT', 'INPUT', 'INPUT', 'INPUT', 'SELECT', 'SELECT', 'INPUT', 'BUTTON'], name);
    if (fields) assert.deepEqual(shown[k].fields, fields, name);
    assert.deepEqual(shown[k].angles, angles, name);
  });
  await page.close();
});

test('addStock shows absent values as empty fields and numbers in decimal form', async () => {
  const page = await live();
  const fields = await page.evaluate(() => {
    $('stockRows').replaceChildren();
    addStock();
    addStock(['X', '6000']);
    addStock(['Y', 6500.5, 0]);
    addStock(['Z', null, 12]);
    return [...$('stockRows').rows].map((tr) => [...tr.querySelectorAll('input')].map((f) => f.value));
  });
  assert.deepEqual(fields, [
    ['', '', ''],
    ['X', '6000', ''],
    ['Y', '6500.5', '0'],
    ['Z', '', '12'],
  ]);
  await page.close();
});

test('rows() and stockRows() read the tables back trimmed, empty rows without angles', async () => {
  const page = await live();
  await page.evaluate(() => {
    $('rows').replaceChildren();
    $('stockRows').replaceChildren();
    addRow([' A1 ', 'p', ' part name ', '1000 ', ' 3', '45', '90']);
    addRow();
    addRow(['', ' ', '', '', '', '45', '45']);
    addRow(['X']);
    addStock([' T64 ', ' 6000', '10 ']);
    addStock();
  });
  // Changed selectors make no empty row less empty.
  await page.locator('#rows tr').nth(1).locator('select').nth(0).selectOption('45');
  await page.locator('#rows tr').nth(3).locator('select').nth(1).selectOption('45');
  assert.deepEqual(await page.evaluate(() => rows()), [
    ['A1', 'p', 'part name', '1000', '3', '45', '90'],
    ['', '', '', '', '', '', ''],
    ['', '', '', '', '', '', ''],
    ['X', '', '', '', '', '90', '45'],
  ]);
  assert.deepEqual(await page.evaluate(() => stockRows()), [
    ['T64', '6000', '10'],
    ['', '', ''],
  ]);
  await page.close();
});

// A long list builds the fields of the rows near the view only; the others
// must read back, and once scrolled to show, relabel and edit, as if built at once.
test('rows of a long list read back, show and take the focus in order as if built at once', async () => {
  const page = await live();
  const list = Array.from({ length: 300 }, (_, i) => {
    const row = [` P${i % 7} `, `D${i}`, i % 5 ? `Parça\r${i}` : '', String(100 + i), String(1 + (i % 3))];
    if (i % 4 === 0) return row;
    if (i % 4 === 1) return [...row, '45'];
    if (i % 4 === 2) return [...row, i % 8 ? '45°' : null, '45'];
    return i % 3 ? [...row, '90', '45'] : ['', ' ', '', '', '', '45', '45'];
  });
  const [built, listed] = await page.evaluate((list) => {
    $('rows').replaceChildren();
    for (const v of list) addRow(v);
    const built = rows();
    $('rows').replaceChildren();
    addRows(list);
    return [built, rows()];
  }, list);
  assert.deepEqual(listed, built);

  // Relabelled while far from view, a row takes the current labels when it is built.
  await page.evaluate(() => {
    setLang('en');
    labelRows();
  });
  const last = page.locator('#rows tr').last();
  await scrollRows(page, 1);
  await page.waitForFunction(() => document.querySelector('#rows tr:last-child select'));
  const [code, position, part, length, quantity, left, right] = built.at(-1);
  assert.deepEqual(await cutRowsShown(page).then((shown) => shown.at(-1)), {
    cells: ['INPUT', 'INPUT', 'INPUT', 'INPUT', 'SELECT', 'SELECT', 'INPUT', 'BUTTON'],
    fields: [' ' + code + ' ', position, part, length, quantity],
    angles: [left + '°', right + '°'],
  });
  const labels = await last.evaluate((tr) => [
    ...[...tr.querySelectorAll('input, select')].map((e) => e.getAttribute('aria-label')),
    tr.querySelector('button').textContent,
  ]);
  assert.deepEqual(labels, ['Profile', 'Position', 'Part', 'Cut', 'Left angle', 'Right angle', 'Quantity', 'Delete']);
  await last.locator('input').nth(4).fill('9');
  await last.locator('select').nth(0).selectOption('90');
  assert.deepEqual(await page.evaluate(() => [rows().at(-1), result]), [[code, position, part, length, '9', '90', right], null]);

  // Tab goes through every field of a row, then on to the next row, far past the rows built at first.
  await page.locator('#rows tr').first().locator('input').first().focus();
  for (let k = 0; k < 8 * 60; k++) await page.keyboard.press('Tab');
  assert.deepEqual(
    await page.evaluate(() => {
      const field = document.activeElement;
      return [[...$('rows').rows].indexOf(field.closest('tr')), field.closest('td').cellIndex];
    }),
    [60, 0],
  );
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('scrolled anywhere in a long list, the rows in view stand in their places with their own values', async () => {
  const page = await live();
  const count = 3000;
  await page.evaluate((count) => {
    $('rows').replaceChildren();
    addRows(Array.from({ length: count }, (_, i) => ['P', `D${i}`, '', '100', '1']));
  }, count);
  const height = await page.evaluate(() => $('rows').getBoundingClientRect().height);
  for (const fraction of [0.5, 0.48, 1, 0.52, 0.3, 0.31, 0]) {
    await scrollRows(page, fraction);
    const shown = await page.evaluate(() => {
      const view = $('rows').closest('.scroll').getBoundingClientRect();
      const top = $('rows').getBoundingClientRect().top;
      return [...$('rows').rows]
        .map((tr) => [tr, tr.getBoundingClientRect()])
        .filter(([, box]) => box.height > 0 && box.bottom > view.top && box.top < view.bottom)
        .map(([tr, box]) => [tr.values ? null : tr.cells[1].firstChild.value, box.top - top]);
    });
    assert.ok(shown.length > 5, `rows in view at ${fraction}`);
    for (const [position, top] of shown) {
      assert.ok(position, `a row in view at ${fraction} is built`);
      const expected = (Number(position.slice(1)) * height) / count;
      assert.ok(Math.abs(top - expected) < height / count / 2, `${position} at ${top} px, not ${expected}`);
    }
  }
  assert.deepEqual(
    await page.evaluate(() => rows().map((row) => row[1])),
    Array.from({ length: count }, (_, i) => `D${i}`),
  );
  assert.deepEqual(page.errors, []);
  await page.close();
});

function rowLabels(page, body) {
  return page.$$eval(`#${body} tr`, (trs) =>
    trs.map((tr) => [
      ...[...tr.querySelectorAll('input')].map((f) => f.getAttribute('aria-label')),
      ...[...tr.querySelectorAll('select')].map((s) => s.getAttribute('aria-label')),
      tr.querySelector('button').textContent,
    ])
  );
}

test('row labels follow the language, for new rows and relabelled ones alike', async () => {
  const page = await live();
  const tr = {
    rows: ['Profil', 'Poz', 'Parça', 'Kesim', 'Adet', 'Sol açı', 'Sağ açı', 'Sil'],
    stockRows: ['Profil', 'Stok (mm)', 'Mevcut stok adedi', 'Sil'],
  };
  const en = {
    rows: ['Profile', 'Position', 'Part', 'Cut', 'Quantity', 'Left angle', 'Right angle', 'Delete'],
    stockRows: ['Profile', 'Stock (mm)', 'Available stock quantity', 'Delete'],
  };
  await page.evaluate(() => {
    setLang('tr');
    $('rows').replaceChildren();
    $('stockRows').replaceChildren();
    addRow();
    addStock();
  });
  for (const body of ['rows', 'stockRows']) assert.deepEqual(await rowLabels(page, body), [tr[body]], body);

  await page.evaluate(() => {
    setLang('en');
    labelRows();
    addRow();
    addStock();
  });
  for (const body of ['rows', 'stockRows']) assert.deepEqual(await rowLabels(page, body), [en[body], en[body]], body);
  await page.close();
});

test('editing or deleting a row hides the plan and keeps the error text', async () => {
  const page = await live();
  const showPlan = () =>
    page.evaluate(() => {
      setResult({ patterns: [] });
      $('summary').classList.remove('hidden');
      $('visual').classList.remove('hidden');
      $('error').textContent = 'kept';
    });
  const planState = () =>
    page.evaluate(() => [result, $('summary').classList.contains('hidden'), $('visual').classList.contains('hidden'), $('error').textContent]);
  await page.evaluate(() => {
    $('rows').replaceChildren();
    $('stockRows').replaceChildren();
    addRow(['A', 'P', 'N', '1', '2']);
    addRow(['B', 'P', 'N', '1', '2']);
    addStock(['A', '6000', '1']);
    addStock(['B', '6000', '1']);
  });
  const cut = page.locator('#rows tr');
  const stock = page.locator('#stockRows tr');
  const edits = [
    ['typing in a cut field', () => cut.nth(0).locator('input').nth(4).fill('5')],
    ['changing an angle', () => cut.nth(0).locator('select').nth(1).selectOption('45')],
    ['typing in a stock field', () => stock.nth(0).locator('input').nth(1).fill('6500')],
    ['deleting a cut row', () => cut.nth(1).locator('button').click()],
    ['deleting a stock row', () => stock.nth(1).locator('button').click()],
  ];
  for (const [name, edit] of edits) {
    await showPlan();
    await edit();
    assert.deepEqual(await planState(), [null, true, true, 'kept'], name);
  }
  assert.deepEqual(await page.evaluate(() => [rows().map((r) => r[0]), stockRows().map((r) => r[0])]), [['A'], ['A']]);
  await page.close();
});

test('sample() loads the sample project in the current language without running it', async () => {
  const page = await live();
  const state = await page.evaluate(() => {
    setLang('en');
    for (let k = 0; k < 5; k++) addStock(['junk', '1', '1']);
    addRow(['junk']);
    $('stock').value = '1';
    $('kerf').value = '0';
    $('priority').value = 'long';
    $('paste').value = 'a;b;c';
    $('error').textContent = 'old message';
    setResult({ patterns: [] });
    $('summary').classList.remove('hidden');
    $('visual').classList.remove('hidden');
    sample();
    return {
      settings: ['project', 'stock', 'kerf', 'priority', 'paste'].map((id) => $(id).value),
      error: $('error').textContent,
      hidden: ['summary', 'visual'].map((id) => $(id).classList.contains('hidden')),
      result,
      stock: stockRows(),
      cuts: rows(),
    };
  });
  assert.deepEqual(state, {
    settings: ['New project', '6000', '6', 'best', ''],
    error: '',
    hidden: [true, true],
    result: null,
    stock: [
      ['T64 F 01', '6000', '10'],
      ['T64 F 01', '6500', '50'],
      ['T64 F 01', '5000', '100'],
    ],
    cuts: [
      ['T64 F 01', 'D01', 'Frame horizontal', '1000', '200', '45', '45'],
      ['T64 F 01', 'D01', 'Frame vertical', '500', '200', '45', '45'],
      ['T64 F 01', 'D04', 'Frame horizontal', '1250', '100', '90', '90'],
      ['T64 F 01', 'D04', 'Frame vertical', '2580', '100', '90', '45'],
    ],
  });
  await page.close();
});

test('esc makes any value safe inside markup', async () => {
  const page = await live();
  const cases = [
    ['<b>x</b>', '&lt;b&gt;x&lt;/b&gt;'],
    [`Tom & "Jerry's"`, 'Tom &amp; &quot;Jerry&#39;s&quot;'],
    ['&amp;', '&amp;amp;'],
    ['plain', 'plain'],
    [42, '42'],
    [null, 'null'],
  ];
  const got = await page.evaluate((cases) => cases.map(([v]) => esc(v)), cases);
  assert.deepEqual(got, cases.map(([, e]) => e));
  await page.close();
});
