// The piece labels in Chromium: the view and its toggle, cutting order,
// angles, escaping, right to left, the printed pages of every format
// measured in the PDF, the label CSV, the pieces' references and their
// barcodes decoded from the printed pages, and the format in the project file.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileBrowser, openPage, started } from './chromium.mjs';
import { part, pattern, order, plan } from './plans.mjs';

let page;
const dir = mkdtempSync(join(tmpdir(), 'qz-labels-'));
fileBrowser(async (browser) => {
  page = await started(await openPage(browser));
  page.on('dialog', (d) => d.accept());
});
after(() => rmSync(dir, { recursive: true, force: true }));

// Draws a plan as a run would, in a language, with the labels view on or off.
async function draw(r, { project = 'Yeni proje', language = 'tr', labels = true, format = 'a4-3x8' } = {}) {
  await page.evaluate(
    ([r, project, language, labels, format]) => {
      document.getElementById('language').value = language;
      document.getElementById('language').dispatchEvent(new Event('change'));
      document.getElementById('project').value = project;
      document.getElementById('labelformat').value = format;
      if (document.body.classList.contains('labelmode') !== labels) document.getElementById('labels').click();
      setResult(r);
      render(r);
    },
    [r, project, language, labels, format]
  );
}

// What each drawn label says, field by field.
const labelTexts = () =>
  page.$$eval('#labelsheets .piecelabel', (labels) =>
    labels.map((l) => [...l.children].map((c) => c.textContent).join(' | '))
  );

// Two codes, patterns standing for several bars, pieces repeated within a bar.
const code = 'T64 F 01';
const orderPlan = plan(
  [
    pattern(code, 6000, 'inventory', 2, [
      part('D1', 'Kasa', 2000, '45', '90', 2),
      part('D2', 'Orta', 1000, '90', '90', 1),
    ], 3),
    pattern('K 2', 5000, 'purchase', 3, [part('D3', 'Kanat', 1500, '90', '45', 1)], 3),
  ],
  [order(code, 6000, 2, 2, 10000, 18), order('K 2', 5000, 3, 0, 4500, 9)],
  3
);

test('the toggle shows one label per piece in cutting order in place of the plan, and back', async () => {
  await draw(orderPlan, { labels: false });
  assert.equal(await page.locator('#labels').textContent(), 'Etiketler');
  assert.equal(await page.locator('#labelview').isVisible(), false);
  await page.click('#labels');
  assert.equal(await page.locator('#labels').textContent(), 'Kesim planına dön');
  assert.equal(await page.locator('#labels').getAttribute('aria-pressed'), 'true');
  assert.equal(await page.locator('#visual').isVisible(), false);
  assert.equal(await page.locator('#summary').isVisible(), true);
  assert.equal(await page.locator('#labelcount').textContent(), '9 etiket, 1 sayfa');
  const piece = (poz, name, codeName, length, angles, pattern, bar, count, n) =>
    `${poz} | ${length} mm | ${codeName} · ${name} | ${angles} | Tip ${pattern} · Boy ${bar} / ${count} | Yeni proje`
    + ` | ${poz}-${n}`;
  const bar1 = (bar) => [
    piece('D1', 'Kasa', code, '2.000', '45°90°', 1, bar, 2, 2 * bar - 1),
    piece('D1', 'Kasa', code, '2.000', '45°90°', 1, bar, 2, 2 * bar),
    piece('D2', 'Orta', code, '1.000', '90°90°', 1, bar, 2, bar),
  ];
  const bar2 = (bar) => [piece('D3', 'Kanat', 'K 2', '1.500', '90°45°', 2, bar, 3, bar)];
  const expected = [...bar1(1), ...bar1(2), ...bar2(1), ...bar2(2), ...bar2(3)];
  assert.deepEqual(await labelTexts(), expected);
  assert.equal(expected.length, orderPlan.totalPieces);

  await page.click('#labels');
  assert.equal(await page.locator('#labels').textContent(), 'Etiketler');
  assert.equal(await page.locator('#visual').isVisible(), true);
  assert.equal(await page.locator('#labelview').isVisible(), false);
});

test('the sample project gives 600 labels, as many as its pieces, on 25 sheets of 3 × 8', async () => {
  await page.click('#sample');
  await page.waitForFunction(() => result !== null);
  if (!(await page.evaluate(() => document.body.classList.contains('labelmode')))) await page.click('#labels');
  const totals = await page.evaluate(() => [result.totalPieces, document.getElementById('labelcount').textContent]);
  assert.deepEqual(totals, [600, '600 etiket, 25 sayfa']);
  await page.evaluate(() => dispatchEvent(new Event('beforeprint')));
  assert.equal(await page.locator('#labelsheets .piecelabel').count(), 600);
  assert.equal(await page.locator('#labelsheets .labelpage').count(), 25);
  assert.deepEqual(page.errors, []);
});

// The piece's drawing, its two angles beside the ends they belong to, in both directions.
test('each angle stands beside its end of the drawing, which slants in only at a 45° end', async () => {
  const angles = [['90', '90'], ['45', '90'], ['90', '45'], ['45', '45']];
  const r = plan(
    [pattern(code, 6000, 'inventory', 1, angles.map(([a, b], k) => part(`D${k}`, 'X', 1000, a, b, 1)), 0)],
    [order(code, 6000, 1, 1, 4000, 0)],
    0
  );
  for (const language of ['tr', 'ar']) {
    await draw(r, { language });
    // The drawing is hit where it is drawn: its top corners are cut off at a 45° end, its bottom ones never.
    const ends = await page.$$eval('#labelsheets .labelends', (rows) =>
      rows.map((row) => {
        row.scrollIntoView({ block: 'center' });
        const [left, piece, right] = [...row.children].map((c) => c.getBoundingClientRect());
        const drawn = (x, y) => document.elementFromPoint(x, y) === row.children[1];
        const { top, bottom } = piece;
        return {
          texts: [row.children[0].textContent, row.children[2].textContent],
          order: left.right <= piece.left && piece.right <= right.left,
          corners: [
            [piece.left + 1, top + 1],
            [piece.right - 1, top + 1],
            [piece.left + 3, bottom - 1],
            [piece.right - 3, bottom - 1],
          ].map(([x, y]) => drawn(x, y)),
        };
      })
    );
    assert.deepEqual(
      ends,
      angles.map(([a, b]) => ({
        texts: [`${a}°`, `${b}°`],
        order: true,
        corners: [a === '90', b === '90', true, true],
      })),
      language
    );
  }
});

test('markup typed in names and the project shows on a label exactly as typed', async () => {
  const typed = '<b>x</b> & "q" \'s\'';
  const r = plan(
    [pattern(typed, 1000, 'inventory', 1, [part(typed, typed, 500, '90', '90', 1)], 0)],
    [order(typed, 1000, 1, 1, 500, 0)],
    0
  );
  await draw(r, { project: '<i>p</i>' });
  const expected = `${typed} | 500 mm | ${typed} · ${typed} | 90°90° | Tip 1 · Boy 1 / 1 | <i>p</i> | ${typed}-1`;
  assert.deepEqual(await labelTexts(), [expected]);
  assert.equal(await page.locator('.piecelabel i, .piecelabel b b').count(), 0);
});

test('in Arabic a label reads right to left, its length and drawing left to right', async () => {
  await draw(orderPlan, { language: 'ar' });
  const look = await page.$eval('#labelsheets .piecelabel', (l) => {
    const box = (s) => l.querySelector(s).getBoundingClientRect();
    return {
      texts: [...l.children].map((c) => c.textContent),
      pozRight: box('.labelpoz').left > box('.labellength').right,
      directions: ['.labellength', '.labelends', '.labelbar'].map((s) => getComputedStyle(l.querySelector(s)).direction),
    };
  });
  assert.deepEqual(look, {
    texts: ['D1', '2.000 mm', 'T64 F 01 · Kasa', '45°90°', 'النمط 1 · القضيب 1 من 2', 'Yeni proje', 'D1-1'],
    pozRight: true,
    directions: ['ltr', 'ltr', 'rtl'],
  });
  assert.equal(await page.locator('#labels').textContent(), 'العودة إلى خطة القطع');
  assert.equal(await page.locator('#labelcount').textContent(), 'عدد الملصقات: 9، عدد الصفحات: 1');
  await draw(orderPlan);
});

// Word boxes of a PDF, page by page, in points from the top left.
function pdfWords(pdf) {
  const html = execFileSync('pdftotext', ['-bbox', '-', '-'], { input: pdf, maxBuffer: 1 << 28 }).toString();
  return html.split('<page ').slice(1).map((p) => {
    const [, width, height] = /width="([\d.]+)" height="([\d.]+)"/.exec(p).map(Number);
    const words = [...p.matchAll(/xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</g)].map(
      ([, x0, y0, x1, y1, text]) => ({ x0: +x0, y0: +y0, x1: +x1, y1: +y1, text })
    );
    return { width, height, words };
  });
}

const pt = (mm) => (mm * 72) / 25.4;

// Pieces L1, L2, … of lengths 1001, 1002, … mm: each label's position names it.
function numberedPlan(count) {
  const parts = Array.from({ length: count }, (_, k) => part(`L${k + 1}`, 'Kasa', 1001 + k, '45', '90', 1));
  return plan([pattern(code, 2000 * count, 'inventory', 1, parts, 0)], [order(code, 2000 * count, 1, 1, 0, 0)], 0);
}

// Every word printed lies wholly in the cell that holds its middle; the cell
// of label k holds its position, on the page and in the place the grid gives
// it. The position stands at the label's padding (x, y in mm) from the cell's
// start side and, a line's leading below, as far from its top in every cell:
// so each label sits exactly on its cell, not merely inside it.
test('each format prints its pages at its size, every label within its cell', async () => {
  const formats = [
    ['a4-3x8', [210, 297], [3, 8], [70, 37], 0, [3, 2.5]],
    ['a4-3x7', [210, 297], [3, 7], [70, 42.3], 0, [3, 2.5]],
    ['a4-2x7', [210, 297], [2, 7], [99.1, 38.1], 2.5, [3, 2.5]],
    ['roll-62', [62, 40], [1, 1], [62, 40], 0, [3, 2.5]],
    ['label-100x50', [100, 50], [1, 1], [100, 50], 0, [5, 4]],
  ];
  const count = 30;
  for (const language of ['tr', 'ar']) {
    for (const [format, [pageWidth, pageHeight], [columns, rows], [width, height], gap, padding] of formats) {
      await draw(numberedPlan(count), { format, language, project: 'Mutfak A' });
      const pages = pdfWords(await page.pdf({ preferCSSPageSize: true, timeout: 0 }));
      const perPage = columns * rows;
      const where = `${format} ${language}`;
      assert.equal(pages.length, Math.ceil(count / perPage), where);
      const left = (pageWidth - columns * width - (columns - 1) * gap) / 2;
      const top = (pageHeight - rows * height) / 2;
      const cellOf = (x, y) => [Math.floor((x - pt(left)) / pt(width + gap)), Math.floor((y - pt(top)) / pt(height))];
      const below = new Set();
      pages.forEach(({ width: w, height: h, words }, k) => {
        assert.ok(Math.abs(w - pt(pageWidth)) < 1 && Math.abs(h - pt(pageHeight)) < 1, `${where} page ${w} × ${h}`);
        assert.ok(words.length > 0, where);
        for (const word of words) {
          const [column, row] = cellOf((word.x0 + word.x1) / 2, (word.y0 + word.y1) / 2);
          assert.ok(column >= 0 && column < columns && row >= 0 && row < rows, `${where}: ${word.text} off the grid`);
          const x0 = pt(left + column * (width + gap));
          const y0 = pt(top + row * height);
          const inside = (a0, a1, from, size) => a0 >= from - 0.5 && a1 <= from + pt(size) + 0.5;
          const within = inside(word.x0, word.x1, x0, width) && inside(word.y0, word.y1, y0, height);
          assert.ok(within, `${where}: ${word.text} crosses its cell`);
        }
        const positions = words.filter((word) => /^L\d+$/.test(word.text));
        for (const word of positions) {
          const n = Number(word.text.slice(1)) - 1;
          const [column, row] = cellOf(word.x0, word.y0);
          const cell = language === 'ar' ? columns - 1 - column : column;
          const place = n % perPage;
          const expected = [Math.floor(n / perPage), place % columns, Math.floor(place / columns)];
          assert.deepEqual([k, cell, row], expected, `${where} ${word.text}`);
          const x0 = pt(left + column * (width + gap));
          const fromStart = language === 'ar' ? x0 + pt(width) - word.x1 : word.x0 - x0;
          assert.ok(Math.abs(fromStart - pt(padding[0])) < 0.6, `${where} ${word.text}: ${fromStart} pt from the side`);
          below.add(Math.round((word.y0 - pt(top + row * height)) * 2) / 2);
        }
        assert.equal(positions.length, Math.min(perPage, count - k * perPage), `${where} page ${k + 1}`);
      });
      const [first, ...others] = [...below];
      assert.ok(others.every((y) => Math.abs(y - first) <= 0.5), `${where}: ${[...below]} pt from the top`);
      // The glyph box of the large position may reach a little above its line.
      assert.ok(first >= pt(padding[1]) - 1 && first <= pt(padding[1] + 2), `${where}: ${first} pt from the top`);
    }
  }
  await draw(orderPlan);
});

test('the print of the labels view holds no page header, and the plan view prints as before', async () => {
  await draw(orderPlan, { labels: false });
  const text = async () =>
    execFileSync('pdftotext', ['-', '-'], { input: await page.pdf({ preferCSSPageSize: true, timeout: 0 }) }).toString();
  const plain = await text();
  assert.match(plain, /QZ CUTTING OPTIMIZATION/);
  await page.click('#labels');
  const labels = await text();
  assert.doesNotMatch(labels, /CUTTING|Sipariş|Tip 1 · T64|Etiket/);
  assert.match(labels, /^D1$/m);
  await page.click('#labels');
  assert.equal(await text(), plain);
});

async function downloadOf(button) {
  const started = page.waitForEvent('download');
  await page.click(button);
  const download = await started;
  return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
}

test('the label CSV holds one quoted row per piece in cutting order, in the current language', async () => {
  await draw(orderPlan, { project: 'Mutfak "A"; 2' });
  const rows = [
    [1, 'D1', code, 'Kasa', '2.000', '45°', '90°', 1, 1, 2, 'D1-1'],
    [2, 'D1', code, 'Kasa', '2.000', '45°', '90°', 1, 1, 2, 'D1-2'],
    [3, 'D2', code, 'Orta', '1.000', '90°', '90°', 1, 1, 2, 'D2-1'],
    [4, 'D1', code, 'Kasa', '2.000', '45°', '90°', 1, 2, 2, 'D1-3'],
    [5, 'D1', code, 'Kasa', '2.000', '45°', '90°', 1, 2, 2, 'D1-4'],
    [6, 'D2', code, 'Orta', '1.000', '90°', '90°', 1, 2, 2, 'D2-2'],
    [7, 'D3', 'K 2', 'Kanat', '1.500', '90°', '45°', 2, 1, 3, 'D3-1'],
    [8, 'D3', 'K 2', 'Kanat', '1.500', '90°', '45°', 2, 2, 3, 'D3-2'],
    [9, 'D3', 'K 2', 'Kanat', '1.500', '90°', '45°', 2, 3, 3, 'D3-3'],
  ].map((row) => [...row.slice(0, -1), 'Mutfak ""A""; 2', row.at(-1)]);
  const csvOf = (head) => '\uFEFF' + [head, ...rows].map((row) => row.map((v) => `"${v}"`).join(';')).join('\r\n');
  const turkish = await downloadOf('#labelcsv');
  assert.equal(turkish.name, 'QZ_Etiket.csv');
  const headTr = [
    'Parça no', 'Poz', 'Profil kodu', 'Parça', 'Kesim mm', 'Sol açı', 'Sağ açı', 'Tip', 'Boy no', 'Kaç boy', 'Proje',
    'Parça referansı',
  ];
  assert.equal(turkish.bytes.toString('utf8'), csvOf(headTr));
  assert.deepEqual([...turkish.bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);

  await draw(orderPlan, { project: 'Mutfak "A"; 2', language: 'en' });
  const headEn = [
    'Piece no.', 'Position', 'Profile code', 'Part', 'Cut mm', 'Left angle', 'Right angle', 'Pattern', 'Bar no.',
    'Stock bars', 'Project', 'Piece reference',
  ];
  assert.equal((await downloadOf('#labelcsv')).bytes.toString('utf8'), csvOf(headEn));
  await draw(orderPlan);
});

test('the project file keeps a format other than the first; a file without it opens with the first', async () => {
  await draw(orderPlan);
  const save = async () => (await downloadOf('#save')).bytes.toString('utf8');
  const open = async (text) => {
    const file = join(dir, 'project.json');
    writeFileSync(file, text);
    await page.setInputFiles('#file', file);
    await page.waitForFunction(() => document.getElementById('file').files.length === 0);
    return page.locator('#labelformat').inputValue();
  };
  const plain = await save();
  assert.equal(JSON.parse(plain).labels, undefined);
  await page.selectOption('#labelformat', 'a4-2x7');
  const kept = await save();
  assert.equal(kept, plain.replace(/\n}$/, ',\n  "labels": "a4-2x7"\n}'));
  await page.selectOption('#labelformat', 'roll-62');
  assert.equal(await open(kept), 'a4-2x7');
  assert.equal(await open(plain), 'a4-3x8');
  await draw(orderPlan, { format: 'label-100x50' });
  assert.equal(await open(kept.replace('a4-2x7', 'a5-9x9')), 'a4-3x8');
});

// A plan of 10,000 pieces: pages far from view wait as boxes as high as
// their pages, are drawn when scrolled to, and all are drawn to print.
test('a long list of labels is as high waiting as drawn, and shows the labels scrolled to', async () => {
  const parts = Array.from({ length: 20 }, (_, k) => part(`D${k + 1}`, 'Kasa', 250 + k, '45', '45', 1));
  const r = plan([pattern(code, 6000, 'inventory', 500, parts, 0)], [order(code, 6000, 500, 500, 0, 0)], 0);
  for (const format of ['a4-3x8', 'roll-62']) {
    await draw(r, { format });
    const height = () => page.$eval('#labelsheets', (e) => e.getBoundingClientRect().height);
    const waiting = await height();
    assert.ok((await page.locator('.piecelabel').count()) < 200, format);
    const far = page.locator('#labelsheets > .labelgroup').nth(300);
    await far.scrollIntoViewIfNeeded();
    await far.locator('.piecelabel').first().waitFor();
    // Group 300 begins with piece 300 × 24 + 1: bar 361, its first piece.
    assert.match(await far.locator('.piecelabel').first().textContent(), /^D1250 mm.*Boy 361 \/ 500.*D1-361$/);
    await page.evaluate(() => dispatchEvent(new Event('beforeprint')));
    assert.equal(await page.locator('.piecelabel').count(), 10000, format);
    assert.equal(await height(), waiting, format);
  }
  await page.evaluate(() => window.scrollTo(0, 0));
  await draw(orderPlan);
});

// The pages of a PDF as grey images of 300 dots an inch, each the netpbm
// PGM that pdftoppm writes: { width, height, pixels }.
function pdfImages(pdf, into) {
  mkdirSync(into);
  execFileSync('pdftoppm', ['-r', '300', '-gray', '-', join(into, 'page')], { input: pdf, maxBuffer: 1 << 28 });
  return readdirSync(into).sort().map((name) => {
    const bytes = readFileSync(join(into, name));
    const [header, width, height] = /^P5\s(\d+)\s(\d+)\s255\s/.exec(bytes.toString('latin1', 0, 40));
    return { width: +width, height: +height, pixels: bytes.subarray(header.length) };
  });
}

function writeCrop({ width, pixels }, [x, y, w, h], file) {
  const rows = Array.from({ length: h }, (_, r) => pixels.subarray((y + r) * width + x, (y + r) * width + x + w));
  writeFileSync(file, Buffer.concat([Buffer.from(`P5\n${w} ${h}\n255\n`), ...rows]));
}

// The Code 128 symbols that zbar finds in each file, with the way it read
// them: UP is left to right, DOWN a symbol drawn mirrored.
function decoded(files) {
  const args = ['--xml', '-q', '-Sdisable', '-Scode128.enable', ...files];
  const { stdout } = spawnSync('zbarimg', args, { encoding: 'utf8', maxBuffer: 1 << 26 });
  const found = new Map(files.map((f) => [f, []]));
  for (const [, file, symbols] of stdout.matchAll(/<source href='([^']*)'>([\s\S]*?)<\/source>/g)) {
    const each = /<symbol type='([^']*)'[^>]* orientation='([^']*)'><data><!\[CDATA\[([\s\S]*?)\]\]><\/data>/g;
    found.set(file, [...symbols.matchAll(each)].map(([, type, orientation, data]) => ({ type, orientation, data })));
  }
  return found;
}

// pdftotext writes its words as markup.
const unescaped = (text) =>
  text.replace(/&(lt|gt|quot|apos|amp);/g, (_, name) => ({ lt: '<', gt: '>', quot: '"', apos: "'", amp: '&' })[name]);

// The label CSV's rows, fields unquoted, the heading first.
const csvRows = (bytes) =>
  bytes.toString('utf8').slice(1).split('\r\n').map((line) => [...line.matchAll(/"((?:[^"]|"")*)"/g)].map((m) => m[1].replaceAll('""', '"')));

// Positions repeated within and across bars and codes; one holding
// characters beyond ASCII and a %, one the markup characters.
const referencePlan = plan(
  [
    pattern(code, 6000, 'inventory', 3, [part('D1', 'Kasa', 2000, '45', '90', 2), part('Köşe %2', 'Orta', 1000, '90', '90', 1)], 0),
    pattern('K 2', 5000, 'purchase', 2, [part('D1', 'Kanat', 1500, '90', '45', 1), part('<P&3>', 'X', 1200, '90', '90', 1)], 0),
  ],
  [order(code, 6000, 3, 3, 15000, 0), order('K 2', 5000, 2, 0, 5400, 0)],
  0
);

test('the reference is the position and the running number of the piece within it, in ASCII', async () => {
  await draw(referencePlan);
  const references = csvRows((await downloadOf('#labelcsv')).bytes).slice(1).map((row) => row.at(-1));
  const corner = 'K%C3%B6%C5%9Fe %252';
  assert.deepEqual(references, [
    'D1-1', 'D1-2', `${corner}-1`, 'D1-3', 'D1-4', `${corner}-2`, 'D1-5', 'D1-6', `${corner}-3`,
    'D1-7', '<P&3>-1', 'D1-8', '<P&3>-2',
  ]);
  const printed = await page.$$eval('#labelsheets .labelref', (refs) => refs.map((r) => r.textContent));
  assert.deepEqual(printed, references);
});

// Each label's cell is cut from the printed page and decoded alone: it holds
// one symbol, read left to right, whose value is the reference printed on the
// label's last line, beside the bars, and the CSV's for that piece. The sample
// fills 25 sheets; the other formats print the plan above, in both directions.
test('every label of every format carries a barcode that reads as its reference and its CSV row', async () => {
  const formats = {
    'a4-3x8': [[210, 297], [3, 8], [70, 37], 0],
    'a4-3x7': [[210, 297], [3, 7], [70, 42.3], 0],
    'a4-2x7': [[210, 297], [2, 7], [99.1, 38.1], 2.5],
    'roll-62': [[62, 40], [1, 1], [62, 40], 0],
    'label-100x50': [[100, 50], [1, 1], [100, 50], 0],
  };
  const cases = [
    ['a4-3x8', 'tr', 'sample'],
    ...Object.keys(formats).flatMap((format) => [[format, 'tr', referencePlan], [format, 'ar', referencePlan]]),
  ];
  const dots = (mm) => Math.round((mm * 300) / 25.4);
  for (const [format, language, r] of cases) {
    const where = `${format} ${language}`;
    const [[pageWidth, pageHeight], [columns, rows], [width, height], gap] = formats[format];
    if (r === 'sample') {
      await draw(orderPlan, { format, language });
      await page.click('#sample');
      await page.waitForFunction(() => result?.totalPieces === 600);
    } else await draw(r, { format, language });
    const references = csvRows((await downloadOf('#labelcsv')).bytes).slice(1).map((row) => row.at(-1));
    const pdf = await page.pdf({ preferCSSPageSize: true, timeout: 0 });
    const words = pdfWords(pdf);
    const into = mkdtempSync(join(dir, 'print-'));
    const images = pdfImages(pdf, join(into, 'pages'));
    const perPage = columns * rows;
    assert.equal(images.length, Math.ceil(references.length / perPage), where);
    const left = (pageWidth - columns * width - (columns - 1) * gap) / 2;
    const top = (pageHeight - rows * height) / 2;
    const cells = [];
    images.forEach((image, k) => {
      for (let place = 0; place < Math.min(perPage, references.length - k * perPage); place++) {
        const [column, row] = [place % columns, Math.floor(place / columns)];
        const shown = language === 'ar' ? columns - 1 - column : column;
        const [x, y] = [left + shown * (width + gap), top + row * height];
        const file = join(into, `${k}-${place}.pgm`);
        writeCrop(image, [dots(x), dots(y), dots(width), dots(height)], file);
        // The words of the cell's last line, left to right.
        const inCell = words[k].words.filter((w) => w.x0 >= pt(x) && w.x1 <= pt(x + width) && w.y0 >= pt(y) && w.y1 <= pt(y + height));
        const last = Math.max(...inCell.map((w) => w.y0));
        const line = inCell.filter((w) => Math.abs(w.y0 - last) < 1).sort((a, b) => a.x0 - b.x0);
        cells.push({ file, piece: k * perPage + place, printed: unescaped(line.map((w) => w.text).join(' ')) });
      }
    });
    const found = decoded(cells.map((c) => c.file));
    for (const { file, piece, printed } of cells) {
      const expected = [{ type: 'CODE-128', orientation: 'UP', data: references[piece] }];
      assert.deepEqual(found.get(file), expected, `${where}, piece ${piece + 1}`);
      assert.equal(printed, references[piece], `${where}, piece ${piece + 1}`);
    }
    assert.equal(new Set(references).size, references.length, where);
  }
  await draw(orderPlan);
});
