// The page end to end in Chromium: start-up, the optimise button, the controls
// that hide a plan, the confirmations and the language switch.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { fileBrowser, openPage, pageUrl, started } from './chromium.mjs';

const T51 = 'Stok, testere ve kesim girişlerini kontrol edin.';
const T72 = 'Geçersiz veya tekrarlanan stok profili: ';
const T45 = 'Kesim girişleri silinsin mi?';

const browser = fileBrowser();

// Answers every confirmation with page.answer and keeps the questions asked.
async function fresh(url) {
  const page = await openPage(browser(), url);
  page.dialogs = [];
  page.answer = true;
  page.on('dialog', (d) => {
    page.dialogs.push(d.message());
    return page.answer ? d.accept() : d.dismiss();
  });
  await started(page);
  return page;
}

async function restart(page) {
  await page.reload();
  await started(page);
}

async function shown(page) {
  const [summary, visual] = await page.evaluate(() =>
    ['summary', 'visual'].map((id) => !document.getElementById(id).classList.contains('hidden'))
  );
  assert.equal(summary, visual, 'summary and plan sections are shown together');
  return summary;
}

const errorText = (page) => page.locator('#error').textContent();
const cutRows = (page) => page.locator('#rows tr');
const stockRowsOf = (page) => page.locator('#stockRows tr');
const cutField = (page, row, k) => cutRows(page).nth(row).locator('input').nth(k);
const stockField = (page, row, k) => stockRowsOf(page).nth(row).locator('input').nth(k);
const lastIndex = async (rowsLocator) => (await rowsLocator.count()) - 1;

async function typeStockRow(page, values) {
  await page.click('#addStock');
  const row = await lastIndex(stockRowsOf(page));
  for (const [k, v] of values.entries()) await stockField(page, row, k).fill(v);
}

async function typeCutRow(page, values) {
  await page.click('#add');
  const row = await lastIndex(cutRows(page));
  for (const [k, v] of values.entries()) await cutField(page, row, k).fill(v);
}

async function clearCuts(page) {
  page.answer = true;
  await page.click('#clear');
}

const language = (page, code) => page.selectOption('#language', code);

function labels(locator) {
  return locator.evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
}

function texts(page, selector) {
  return page.$$eval(selector, (els) => els.map((e) => e.textContent.trim()));
}

test('start-up shows the sample plan in Turkish, every bar from stock', async () => {
  const page = await fresh();
  assert.equal(await errorText(page), '');
  assert.equal(await page.getAttribute('html', 'lang'), 'tr');
  assert.equal(await page.getAttribute('html', 'dir'), 'ltr');
  assert.equal(await shown(page), true);
  assert.equal((await page.textContent('#resultTitle')).trim(), '02 / Yeni proje — Sipariş özeti');

  const stats = await page.$$eval('#stats .stat', (boxes) => boxes.map((b) => b.innerText.trim()));
  const values = ['135', '600', '6', '94,533 %', '35,9 m'];
  assert.equal(stats.length, values.length);
  stats.forEach((box, i) => assert.ok(box.endsWith(values[i]), `${box} ends with ${values[i]}`));

  const orders = await page.$$eval('#orders tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent.trim())));
  assert.deepEqual(
    orders.map((cells) => cells.slice(0, 5)),
    [
      ['T64 F 01', '5.000', '100', '100', '0'],
      ['T64 F 01', '6.000', '10', '10', '0'],
      ['T64 F 01', '6.500', '25', '25', '0'],
    ]
  );
  const heads = await texts(page, '#patterns .patternhead');
  assert.equal(heads.length, 6);
  for (const head of heads) assert.match(head, /Depo/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// The build ran the sample through the engine; the page shows that plan at
// start because it is the plan a run makes of the same job here.
test('the sample plan shown at start is the one a run makes of the loaded sample', async () => {
  const page = await fresh();
  const drawn = () => page.evaluate(() => ['summary', 'visual'].map((id) => document.getElementById(id).innerHTML));
  assert.equal(await page.evaluate(() => result === samplePlan.plan), true);
  const built = await page.evaluate(() => JSON.stringify(result));
  const shownAtStart = await drawn();
  await page.click('#run');
  assert.equal(await page.evaluate(() => result !== samplePlan.plan && JSON.stringify(result)), built);
  assert.deepEqual(await drawn(), shownAtStart);
  await page.close();
});

// The warm-up only does its job when its own job is planned to the end, in
// every code and from bars on hand too: a job the engine refuses warms little.
test('once the page is idle, a worker plans the warm-up job to the end and is let go', async () => {
  const page = await browser().newPage();
  await page.addInitScript(() => {
    window.workerMessages = [];
    window.Worker = class extends window.Worker {
      addEventListener(type, listener, options) {
        const seen = (event) => {
          window.workerMessages.push(event.data);
          listener(event);
        };
        super.addEventListener(type, type === 'message' ? seen : listener, options);
      }
    };
  });
  await page.goto(pageUrl());
  await started(page);
  await page.waitForFunction(() => window.workerMessages.length > 0);
  const { type, codes, sources } = await page.evaluate(() => {
    const [{ type, plan }] = window.workerMessages;
    return {
      type,
      codes: new Set(plan?.patterns.map((p) => p.code)).size,
      sources: [...new Set(plan?.patterns.map((p) => p.source))].sort(),
    };
  });
  assert.deepEqual([type, codes, sources], ['done', 8, ['inventory', 'purchase']]);
  await page.close();
});

// The first frame's work: what the pattern blocks' box holds once the first
// frame is painted, before anything the page queued then, and what it holds later.
async function blocksAroundFirstFrame(height) {
  const page = await browser().newPage({ viewport: { width: 1400, height } });
  await page.addInitScript(() => {
    requestAnimationFrame(() =>
      setTimeout(() => {
        const blocks = document.querySelectorAll('#patterns .pattern');
        window.firstFrame = { waiting: document.getElementById('patterns').className, blocks: blocks.length };
      })
    );
  });
  await page.goto(pageUrl());
  await started(page);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const seen = await page.evaluate(() => ({
    ...window.firstFrame,
    after: document.getElementById('patterns').className,
    heights: [...document.querySelectorAll('#patterns .pattern')].map((b) => Math.round(b.getBoundingClientRect().height)),
  }));
  await page.close();
  return seen;
}

test('blocks below the view at start are laid out after the first frame; in view, in it', async () => {
  const low = await blocksAroundFirstFrame(1000);
  assert.deepEqual([low.waiting, low.blocks, low.after], ['later', 6, '']);
  const tall = await blocksAroundFirstFrame(2100);
  assert.deepEqual([tall.waiting, tall.blocks, tall.after], ['', 6, '']);
  // The frame after lays out those near the view, as in the tall window;
  // the browser leaves the farther ones at the height a waiting block is given.
  assert.deepEqual(low.heights.slice(0, 4), tall.heights.slice(0, 4));
  assert.ok(tall.heights.every((h) => h > 0 && h !== 190 + 2 * 14 + 1), String(tall.heights));

  const page = await fresh();
  const printed = await page.evaluate(() => {
    layOutBlocksAfterFirstFrame();
    const before = document.getElementById('patterns').className;
    dispatchEvent(new Event('beforeprint'));
    return [before, document.getElementById('patterns').className];
  });
  assert.deepEqual(printed, ['later', ''], 'a printout does not wait for the frame');
  await page.close();
});

test('input faults give their message in the order of the checks and hide the plan', async () => {
  const page = await fresh();
  const cases = [
    ['no cut rows', T51, () => clearCuts(page)],
    [
      'only empty rows, angles changed',
      T51,
      async () => {
        await clearCuts(page);
        await cutRows(page).nth(0).locator('select').nth(0).selectOption('45');
        await page.click('#add');
      },
    ],
    ['empty default stock length', T51, () => page.fill('#stock', '')],
    [
      'settings and a stock row both wrong',
      T51,
      async () => {
        await page.fill('#kerf', '6000');
        await typeStockRow(page, ['x1']);
      },
    ],
    ['stock row with its code only', T72 + 'X1', () => typeStockRow(page, ['x1'])],
    [
      'stock row and cut row both wrong',
      T72 + 'X1',
      async () => {
        await typeStockRow(page, ['x1']);
        await typeCutRow(page, ['b']);
      },
    ],
    ['cut row with its code only', 'Geçersiz kesim: A /  /  /  / ', () => typeCutRow(page, ['a'])],
  ];
  for (const [name, message, fault] of cases) {
    await restart(page);
    await fault();
    await page.click('#run');
    assert.equal(await errorText(page), message, name);
    assert.equal(await shown(page), false, name);
  }

  // What was typed stays as typed after a failure.
  assert.equal(await cutField(page, 4, 0).inputValue(), 'a');

  await restart(page);
  await page.fill('#kerf', '');
  await page.click('#run');
  assert.equal(await errorText(page), '', 'an empty kerf reads as no kerf');
  assert.equal(await shown(page), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('edits that can change the plan hide it; adding empty rows does not', async () => {
  const page = await fresh();
  const cases = [
    ['add a cut row', true, () => page.click('#add')],
    ['add a stock row', true, () => page.click('#addStock')],
    ['type in a new cut row', false, () => typeCutRow(page, ['x'])],
    ['type in a new stock row', false, () => typeStockRow(page, ['x'])],
    ['edit a cut field', false, () => cutField(page, 0, 3).fill('999')],
    ['change an angle', false, () => cutRows(page).nth(0).locator('select').nth(1).selectOption('90')],
    ['delete a cut row', false, () => cutRows(page).nth(0).locator('button').click()],
    ['edit a stock field', false, () => stockField(page, 0, 2).fill('3')],
    ['delete a stock row', false, () => stockRowsOf(page).nth(0).locator('button').click()],
    ['change the strategy', false, () => page.selectOption('#priority', 'long')],
    ['edit the default stock length', false, () => page.fill('#stock', '6001')],
    ['edit the kerf', false, () => page.fill('#kerf', '5')],
    ['edit the front trim', false, () => page.fill('#trimFront', '10')],
    ['edit the end trim', false, () => page.fill('#trimEnd', '10')],
    ['edit the grip', false, () => page.fill('#grip', '200')],
    ['edit the project name', false, () => page.fill('#project', 'Other')],
  ];
  for (const [name, stays, edit] of cases) {
    await restart(page);
    await edit();
    assert.equal(await shown(page), stays, name);
  }
  await page.close();
});

test('clear asks first: refused changes nothing, confirmed leaves one empty row and the rest', async () => {
  const page = await fresh();
  await page.fill('#paste', 'T1\tD1\tx\t100\t1');

  page.answer = false;
  await page.click('#clear');
  assert.deepEqual(page.dialogs, [T45]);
  assert.equal(await cutRows(page).count(), 4);
  assert.equal(await shown(page), true);

  page.answer = true;
  await page.click('#clear');
  assert.equal(await cutRows(page).count(), 1);
  const left = await page.$$eval('#rows tr input', (els) => els.map((e) => e.value));
  assert.deepEqual(left, ['', '', '', '', '']);
  assert.equal(await shown(page), false);
  assert.equal(await stockRowsOf(page).count(), 3);
  assert.equal(await page.inputValue('#stock'), '6000');
  assert.equal(await page.inputValue('#kerf'), '6');
  assert.equal(await page.inputValue('#project'), 'Yeni proje');
  assert.equal(await page.inputValue('#paste'), 'T1\tD1\tx\t100\t1');
  await page.close();
});

test('sample asks only when a cut row is filled', async () => {
  const page = await fresh();
  await clearCuts(page);
  page.dialogs = [];
  // Changed angles on an empty row and filled stock rows are no reason to ask.
  await cutRows(page).nth(0).locator('select').nth(0).selectOption('45');
  await page.click('#sample');
  assert.deepEqual(page.dialogs, []);
  assert.equal(await cutRows(page).count(), 4);
  assert.equal(await shown(page), true);

  await page.fill('#project', 'Mine');
  page.answer = false;
  await page.click('#sample');
  assert.deepEqual(page.dialogs, [T45]);
  assert.equal(await page.inputValue('#project'), 'Mine');
  assert.equal(await shown(page), false);

  page.answer = true;
  await page.click('#sample');
  assert.equal(page.dialogs.length, 2);
  assert.equal(await page.inputValue('#project'), 'Yeni proje');
  assert.equal(await shown(page), true);
  await page.close();
});

test('a language switch redraws the same plan and relabels every row, typed data stays', async () => {
  const page = await fresh();
  const drawing = () =>
    page.$$eval('#patterns .seg', (segs) => segs.map((s) => `${s.style.width}|${s.textContent}`));
  const before = await drawing();
  const options = await texts(page, '#language option');
  await page.click('#add');
  await page.click('#addStock');

  await language(page, 'en');
  assert.equal(await shown(page), true);
  assert.deepEqual(await drawing(), before);
  assert.equal((await page.textContent('#resultTitle')).trim(), '02 / Yeni proje — Order summary');
  assert.match(await page.textContent('#stats'), /94,533 %/);
  assert.equal(await page.getAttribute('html', 'lang'), 'en');
  assert.equal((await page.textContent('#run')).trim(), '▶ OPTIMIZE');
  assert.equal(await page.getAttribute('#paste', 'placeholder'), 'Paste Excel rows here…');
  assert.equal(await page.getAttribute('#language', 'aria-label'), 'Language');
  assert.deepEqual(await texts(page, '#language option'), options);

  const cutLabels = ['Profile', 'Position', 'Part', 'Cut', 'Quantity'];
  for (let i = 0; i < 5; i++) {
    const row = cutRows(page).nth(i);
    assert.deepEqual(await labels(row.locator('input')), cutLabels);
    assert.deepEqual(await labels(row.locator('select')), ['Left angle', 'Right angle']);
  }
  for (let i = 0; i < 4; i++) {
    const row = stockRowsOf(page).nth(i);
    assert.deepEqual(await labels(row.locator('input')), ['Profile', 'Stock (mm)', 'Available stock quantity']);
  }
  for (const text of await texts(page, '#rows button, #stockRows button')) assert.equal(text, 'Delete');

  assert.equal(await page.inputValue('#project'), 'Yeni proje');
  assert.equal(await cutField(page, 0, 2).inputValue(), 'Kasa yatay');
  assert.equal(await cutField(page, 1, 2).inputValue(), 'Kasa düşey');

  await page.click('#sample');
  assert.equal(await page.inputValue('#project'), 'New project');
  assert.equal(await cutField(page, 0, 2).inputValue(), 'Frame horizontal');
  assert.equal(await cutField(page, 1, 2).inputValue(), 'Frame vertical');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('without a plan the result title is relabelled on its own', async () => {
  const page = await fresh();
  await page.fill('#project', 'Other');
  await language(page, 'en');
  assert.equal(await shown(page), false);
  assert.equal((await page.textContent('#resultTitle')).trim(), '02 / Order summary');
  await page.close();
});

test('Arabic turns the page right to left, the strips still run left to right', async () => {
  const page = await fresh();
  await language(page, 'ar');
  assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
  assert.equal(await page.getAttribute('html', 'lang'), 'ar');
  const offsets = await page.$$eval('#patterns .strip', (strips) =>
    strips.map((strip) => strip.firstElementChild.getBoundingClientRect().left - strip.getBoundingClientRect().left)
  );
  assert.equal(offsets.length, 6);
  for (const offset of offsets) assert.ok(offset >= 0 && offset < 2, `first piece at the left end (${offset})`);

  await language(page, 'de');
  assert.equal(await page.getAttribute('html', 'dir'), 'ltr');
  await page.close();
});

// Its width is given, not measured from the names, so it must hold the widest.
test('the language selector is as wide as its longest name needs, in both directions', async () => {
  const page = await fresh();
  for (const code of ['tr', 'ar']) {
    await language(page, code);
    const [given, needed] = await page.$eval('#language', (select) => {
      const measured = select.cloneNode(true);
      measured.style.width = measured.style.minWidth = 'auto';
      select.after(measured);
      const widths = [select, measured].map((s) => s.getBoundingClientRect().width);
      measured.remove();
      return widths;
    });
    assert.ok(needed > 50 && needed <= given, `${code}: ${needed} px needed, ${given} px given`);
  }
  await page.close();
});

test('a reload starts again in Turkish with the sample project', async () => {
  const page = await fresh();
  await language(page, 'en');
  await page.fill('#project', 'Other');
  await restart(page);
  assert.equal(await page.getAttribute('html', 'lang'), 'tr');
  assert.equal(await page.inputValue('#language'), 'tr');
  assert.equal((await page.textContent('#run')).trim(), '▶ OPTİMİZASYON YAP');
  assert.equal(await page.inputValue('#project'), 'Yeni proje');
  assert.equal(await shown(page), true);
  await page.close();
});

test('the error area keeps its message while editing until a run, the sample or a switch', async () => {
  const page = await fresh();
  await page.fill('#stock', '');
  await page.click('#run');
  assert.equal(await errorText(page), T51);
  await page.fill('#stock', '6000');
  await page.click('#add');
  assert.equal(await errorText(page), T51);
  await page.click('#run');
  assert.equal(await errorText(page), '');
  assert.equal(await shown(page), true);

  await clearCuts(page);
  await page.click('#run');
  await language(page, 'en');
  assert.equal(await errorText(page), '');
  await page.click('#run');
  assert.equal(await errorText(page), 'Check stock, kerf and cutting entries.');
  await page.click('#sample');
  assert.equal(await errorText(page), '');
  assert.equal(await shown(page), true);
  await page.close();
});

test('an engine that cannot start is reported on a labelled page', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'qz-page-'));
  try {
    const html = readFileSync(new URL(pageUrl()), 'utf8');
    const broken = html.replace(/<template>[A-Za-z0-9+/=]*<\/template>/, '<template>AAAA</template>');
    assert.notEqual(broken, html);
    const file = join(dir, 'broken.html');
    writeFileSync(file, broken);
    const page = await fresh(pathToFileURL(file).href);
    assert.notEqual(await errorText(page), '');
    assert.equal(await shown(page), false);
    assert.equal((await page.textContent('#run')).trim(), '▶ OPTİMİZASYON YAP');
    assert.equal(await cutRows(page).count(), 4);
    await page.close();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
