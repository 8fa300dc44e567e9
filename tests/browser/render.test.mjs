// Drawing a plan in Chromium: figures, colours, escaping, label placement by
// segment width, right to left, and the A4 landscape print layout.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { fileBrowser, openPage } from './chromium.mjs';
import { part, pattern, order, plan, workshopPlan } from './plans.mjs';

const code = 'T64 F 01';
const yatay = (n) => part('D01', 'Kasa yatay', 1000, '45', '45', n);
const dusey = (n) => part('D01', 'Kasa düşey', 500, '45', '45', n);
const samplePlan = plan(
  [
    pattern(code, 5000, 'inventory', 100, [
      part('D04', 'Kasa düşey', 2580, '90', '45', 1),
      part('D04', 'Kasa yatay', 1250, '90', '90', 1),
      yatay(1),
    ], 6),
    pattern(code, 6000, 'inventory', 10, [yatay(5), dusey(1)], 6),
    pattern(code, 6500, 'inventory', 8, [yatay(6)], 6),
    pattern(code, 6500, 'inventory', 1, [yatay(2), dusey(8)], 6),
    pattern(code, 6500, 'inventory', 15, [dusey(12)], 6),
    pattern(code, 6500, 'inventory', 1, [dusey(2)], 6),
  ],
  [
    order(code, 5000, 100, 100, 483000, 1800),
    order(code, 6000, 10, 10, 55000, 360),
    order(code, 6500, 25, 25, 145000, 1440),
  ],
  6
);

let page;
fileBrowser(async (browser) => {
  page = await openPage(browser);
});

// Draws a plan with the given project name in the given language, straight through render.
async function draw(r, { project = 'Yeni proje', language = 'tr' } = {}) {
  await page.evaluate(
    ([r, project, language]) => {
      setLang(language);
      document.documentElement.dir = language === 'ar' ? 'rtl' : 'ltr';
      document.getElementById('project').value = project;
      render(r);
    },
    [r, project, language]
  );
}

const texts = (selector) => page.locator(selector).allTextContents();

// What one pattern block shows: head, badge, segments (text, tooltip, inline width, drawn share), details.
function readBlock(index) {
  return page.evaluate((index) => {
    const block = document.querySelectorAll('#patterns .pattern')[index];
    const strip = block.querySelector('.strip');
    const inner = strip.clientWidth;
    return {
      head: block.querySelector('.patternhead span').textContent,
      badge: block.querySelector('.badge').textContent,
      segments: [...strip.children].map((s) => ({
        className: s.className,
        left: s.querySelector('.angleleft')?.textContent,
        centre: [...(s.querySelector('.cutcenter')?.children ?? [s])].map((c) => c.textContent).join(' '),
        right: s.querySelector('.angleright')?.textContent,
        title: s.getAttribute('title'),
        percent: Number(/width:\s*([^%;]+)%/.exec(s.getAttribute('style'))[1]),
        drawn: s.getBoundingClientRect().width / inner,
        background: getComputedStyle(s).backgroundColor,
      })),
      details: [...block.querySelectorAll('.details > div')].map((d) => d.textContent),
    };
  }, index);
}

function assertShares(segments, percents) {
  assert.equal(segments.length, percents.length);
  segments.forEach((s, k) => {
    assert.ok(Math.abs(s.percent - percents[k]) < 1e-9, `segment ${k}: ${s.percent} % of the strip`);
    assert.ok(Math.abs(s.drawn * 100 - percents[k]) < 0.1, `segment ${k} drawn at ${s.drawn * 100} %`);
  });
}

test('the sample plan is drawn with every figure in the Turkish form', async () => {
  await draw(samplePlan);
  assert.equal(await page.locator('#resultTitle').textContent(), '02 / Yeni proje — Sipariş özeti');
  for (const id of ['#summary', '#visual']) assert.ok(!(await page.locator(id).getAttribute('class')).includes('hidden'));

  const stats = await page.evaluate(() =>
    [...document.querySelectorAll('#stats .stat')].map((s) => [s.firstChild.textContent, s.lastChild.textContent])
  );
  assert.deepEqual(stats, [
    ['Toplam stok boyu', '135'],
    ['Kesilecek parça', '600'],
    ['Kesim tipi', '6'],
    ['Net kullanım', '94,533 %'],
    ['Kalan artık', '35,9 m'],
  ]);

  const orders = await page.evaluate(() =>
    [...document.querySelectorAll('#orders tr')].map((tr) => [...tr.cells].map((c) => c.textContent))
  );
  assert.deepEqual(orders, [
    [code, '5.000', '100', '100', '0', '483', '1.800', '15,2', 'OK'],
    [code, '6.000', '10', '10', '0', '55', '360', '4,64', 'OK'],
    [code, '6.500', '25', '25', '0', '145', '1.440', '16,06', 'OK'],
  ]);

  const legend = await page.evaluate(() =>
    [...document.getElementById('legend').children].map((s) => [s.textContent, getComputedStyle(s).backgroundColor])
  );
  assert.deepEqual(legend, [
    ['D04', 'rgb(255, 157, 64)'],
    ['D01', 'rgb(239, 119, 119)'],
    ['ARTIK', 'rgb(176, 190, 197)'],
  ]);

  assert.equal(await page.locator('#patterns .pattern').count(), 6);
  const first = await readBlock(0);
  assert.equal(first.head, 'Tip 1 · T64 F 01 · 5.000 mm · Depo');
  assert.equal(first.badge, '100 BOY');
  assert.deepEqual(
    first.segments.map(({ className, left, centre, right, title }) => [className, left, centre, right, title]),
    [
      ['seg angle90', '90°', 'D04 2.580', '45°', 'D04 / 2.580 mm'],
      ['seg angle90', '90°', 'D04 1.250', '90°', 'D04 / 1.250 mm'],
      ['seg angle45', '45°', 'D01 1.000', '45°', 'D01 / 1.000 mm'],
      ['seg', undefined, '152', undefined, null],
    ]
  );
  assertShares(first.segments, [51.72, 25.12, 20.12, 3.04]);
  assert.equal(first.segments[3].background, 'rgb(176, 190, 197)');
  assert.deepEqual(first.details, [
    'D04 Kasa düşey: 2.580 mm · 90° / 45° × 1 (toplam 100) \u00a0 | \u00a0 '
      + 'D04 Kasa yatay: 1.250 mm · 90° / 90° × 1 (toplam 100) \u00a0 | \u00a0 '
      + 'D01 Kasa yatay: 1.000 mm · 45° / 45° × 1 (toplam 100)',
    'Stok: 5.000 mm · Net: 4.830 mm · Testere: 18 mm · Artık: 152 mm / boy',
  ]);

  const last = await readBlock(5);
  assert.equal(last.head, 'Tip 6 · T64 F 01 · 6.500 mm · Depo');
  assert.equal(last.badge, '1 BOY');
  assert.deepEqual(last.segments.map((s) => s.centre), ['D01 500', 'D01 500', '5.488']);
  assertShares(last.segments, [(506 / 6500) * 100, (506 / 6500) * 100, (5488 / 6500) * 100]);
  assert.equal(last.details[1], 'Stok: 6.500 mm · Net: 1.000 mm · Testere: 12 mm · Artık: 5.488 mm / boy');
});

test('numbers take the Turkish form in the browser too', async () => {
  const cases = [
    [1234.5, '1.234,5'],
    [-2.5, '-2,5'],
    [0.0625, '0,063'],
    [1.0005, '1,001'],
    [999.9995, '1.000'],
  ];
  const shown = await page.evaluate((values) => values.map((v) => fmt(v)), cases.map(([v]) => v));
  assert.deepEqual(shown, cases.map(([, s]) => s));
});

test('drawing again replaces the drawing; a pattern without remnant has no remnant segment', async () => {
  const bought = plan(
    [pattern('A', 6000, 'purchase', 1234, [part('D1', 'x', 3000, '45', '90', 2)], 0)],
    [order('A', 6000, 1234, 0, 1234 * 6000, 0)],
    0
  );
  await draw(samplePlan);
  await draw(bought);
  assert.deepEqual(await texts('#stats .stat b'), ['1.234', '2.468', '1', '100 %', '0 m']);
  assert.deepEqual(
    await page.evaluate(() => [...document.querySelectorAll('#orders td')].slice(2, 5).map((c) => c.textContent)),
    ['1234', '0', '1234']
  );
  const block = await readBlock(0);
  assert.equal(block.head, 'Tip 1 · A · 6.000 mm · Yeni alım');
  assert.equal(block.badge, '1234 BOY');
  assert.match(block.details[0], /× 2 \(toplam 2468\)$/);
  assertShares(block.segments, [50, 50]);
  assert.deepEqual(await texts('#legend span'), ['D1', 'ARTIK']);
});

test('markup typed in names shows exactly as typed', async () => {
  const typed = '<b>x</b> & "q" \'s\'';
  const r = plan(
    [pattern(typed, 1000, 'inventory', 1, [part(typed, typed, 500, '90', '90', 1)], 0)],
    [order(typed, 1000, 1, 1, 500, 0)],
    0
  );
  await draw(r, { project: '<i>p</i>' });
  assert.equal(await page.locator('#resultTitle').textContent(), '02 / <i>p</i> — Sipariş özeti');
  assert.equal(await page.locator('#resultTitle *').count(), 0);
  assert.equal(await page.locator('#visual b').count(), 1, 'only the bold position of the details');
  assert.equal(await page.locator('#orders td').first().textContent(), typed);
  assert.deepEqual(await texts('#legend span'), [typed, 'ARTIK']);
  const block = await readBlock(0);
  assert.equal(block.head, `Tip 1 · ${typed} · 1.000 mm · Depo`);
  assert.equal(block.segments[0].title, `${typed} / 500 mm`);
  assert.equal(block.segments[0].centre, `${typed} 500`);
  assert.equal(block.details[0], `${typed} ${typed}: 500 mm · 90° / 90° × 1 (toplam 1)`);
});

test('angle labels and the centre follow the width of their segment', async () => {
  // In a strip of exactly 1000 px, a piece of n mm out of 1000 mm is n px wide.
  const widths = [30, 42, 43, 80, 105, 106, 200];
  const r = plan(
    [pattern('A', 1000, 'inventory', 1, widths.map((w) => part('P', 'x', w, '45', '90', 1)), 0)],
    [order('A', 1000, 1, 1, 606, 0)],
    0
  );
  await draw(r);
  const looks = await page.evaluate(() => {
    const strip = document.querySelector('#patterns .strip');
    strip.style.width = strip.offsetWidth - strip.clientWidth + 1000 + 'px';
    return [...strip.querySelectorAll('.angle45')].map((s) => {
      const seg = s.getBoundingClientRect();
      const left = s.querySelector('.angleleft');
      const right = s.querySelector('.angleright').getBoundingClientRect();
      const centre = getComputedStyle(s.querySelector('.cutcenter'));
      return {
        width: Math.round(seg.width),
        label: getComputedStyle(left).fontSize,
        leftGap: Math.round(left.getBoundingClientRect().left - seg.left),
        rightGap: Math.round(seg.right - 1 - right.right),
        rightTop: Math.round(right.top - seg.top),
        rightBottom: Math.round(seg.bottom - right.bottom),
        centred: Math.round(right.top + right.height / 2 - (seg.top + seg.height / 2)) === 0,
        centre: [centre.fontSize, centre.paddingTop],
      };
    });
  });
  const large = { label: '12px', leftGap: 5, rightGap: 5, centred: true, centre: ['14px', '0px'] };
  const middle = { label: '10px', leftGap: 2, rightGap: 2, rightTop: 5, centred: false, centre: ['12px', '12px'] };
  const small = { label: '8px', leftGap: 2, rightGap: 2, rightBottom: 3, centred: false, centre: ['9px', '0px'] };
  const expected = [small, small, middle, middle, middle, large, large];
  looks.forEach((look, k) => {
    assert.equal(look.width, widths[k]);
    for (const [key, value] of Object.entries(expected[k])) {
      assert.deepEqual(look[key], value, `${widths[k]} px segment: ${key}`);
    }
  });
});

test('in Arabic the strips still run from the left and table heads align right', async () => {
  await draw(samplePlan, { language: 'ar' });
  const look = await page.evaluate(() => {
    const strip = document.querySelector('#patterns .strip');
    const segments = [...strip.children].map((s) => s.getBoundingClientRect().left);
    return {
      direction: getComputedStyle(document.documentElement).direction,
      firstAtLeft: Math.round(segments[0] - strip.getBoundingClientRect().left - strip.clientLeft) === 0,
      ascending: segments.every((x, k) => k === 0 || x > segments[k - 1]),
      centre: getComputedStyle(strip.querySelector('.cutcenter')).direction,
      heads: [...document.querySelectorAll('th')].map((th) => getComputedStyle(th).textAlign),
    };
  });
  await draw(samplePlan);
  assert.equal(look.direction, 'rtl');
  assert.ok(look.firstAtLeft, 'first piece at the left end');
  assert.ok(look.ascending, 'pieces laid out left to right');
  assert.equal(look.centre, 'ltr');
  assert.ok(look.heads.length > 0 && look.heads.every((a) => a === 'right'), look.heads.join());
});

test('the print is A4 landscape and holds the plan without inputs or controls', async () => {
  await draw(samplePlan);
  await page.emulateMedia({ media: 'print' });
  try {
    const look = await page.evaluate(() => {
      const display = (el) => getComputedStyle(el).display;
      return {
        inputs: [...document.querySelectorAll('.noprint')].map(display),
        buttons: [...document.querySelectorAll('button')].map(display),
        language: display(document.getElementById('language')),
        shown: ['summary', 'visual', 'patterns'].map((id) => display(document.getElementById(id))),
        unbroken: getComputedStyle(document.querySelector('.pattern')).breakInside,
        scroll: [...document.querySelectorAll('.scroll')].map((s) => getComputedStyle(s).maxHeight),
        exact: getComputedStyle(document.querySelector('.seg')).printColorAdjust,
      };
    });
    assert.ok(look.inputs.length > 0 && look.inputs.every((d) => d === 'none'), 'input section not printed');
    assert.ok(look.buttons.length > 0 && look.buttons.every((d) => d === 'none'), 'no button printed');
    assert.equal(look.language, 'none');
    assert.ok(look.shown.every((d) => d !== 'none'), 'plan printed');
    assert.equal(look.unbroken, 'avoid');
    assert.ok(look.scroll.every((h) => h === 'none'));
    assert.equal(look.exact, 'exact');
  } finally {
    await page.emulateMedia({ media: 'screen' });
  }

  const pdf = (await page.pdf({ preferCSSPageSize: true })).toString('latin1');
  const boxes = [...pdf.matchAll(/\/MediaBox\s*\[\s*([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s*\]/g)];
  assert.ok(boxes.length > 0, 'page boxes in the PDF');
  for (const [, x0, y0, x1, y1] of boxes) {
    // A4 landscape in points: 297 mm × 210 mm
    assert.ok(Math.abs(x1 - x0 - 841.89) < 1 && Math.abs(y1 - y0 - 595.28) < 1, `page box ${x1 - x0} × ${y1 - y0}`);
  }
});

// What the strip of a block drawn at once shows, to compare a block drawn later with.
const stripOf = (block) =>
  block.evaluate((block) => [...block.querySelector('.strip').children].map((s) => [s.className, s.getAttribute('style'), s.title, s.textContent]));

test('every pattern block of a long plan is printed, each once and with its whole strip', async () => {
  const count = 150;
  const r = workshopPlan(count);
  await draw(r);
  const pdf = await page.pdf({ preferCSSPageSize: true, timeout: 0 });
  const text = execFileSync('pdftotext', ['-', '-'], { input: pdf }).toString();
  const printed = [...text.matchAll(/Tip (\d+) ·/g)].map((m) => Number(m[1]));
  assert.deepEqual(printed, Array.from({ length: count }, (_, k) => k + 1));
  // A segment's centre prints its position on a line of its own, as nothing else does.
  const blocks = text.split(/Tip \d+ ·/).slice(1);
  blocks.forEach((block, k) => {
    const pieces = r.patterns[k].parts.reduce((n, t) => n + t.n, 0);
    assert.equal(block.match(/^D\d+$/gm)?.length, pieces, `pieces printed in block ${k + 1}`);
  });
});

// Blocks are drawn a group of ten at a time; a group waiting to be drawn holds none yet.
const groupOf = (k) => page.locator('#patterns > .patterngroup').nth(Math.floor(k / 10));
const blockAt = (k) => groupOf(k).locator('.pattern').nth(k % 10);

test('a block far down a long plan shows its strip when scrolled to, and again after a language switch', async () => {
  const r = workshopPlan(600);
  await draw(r);
  const far = blockAt(505);
  await groupOf(505).scrollIntoViewIfNeeded();
  await far.locator('.seg').first().waitFor();
  const shown = await stripOf(far);
  await draw({ ...r, patterns: [r.patterns[505]] });
  assert.deepEqual(await stripOf(page.locator('#patterns .pattern').first()), shown);

  await draw(r);
  const passed = blockAt(104);
  for (const k of [104, 505]) {
    await groupOf(k).scrollIntoViewIfNeeded();
    await blockAt(k).locator('.seg').first().waitFor();
  }
  // Drawn again in another language, the blocks in view get their strips at once, in the same frame.
  const drawnAtOnce = await page.evaluate((r) => {
    setLang('en');
    render(r);
    return Boolean(document.querySelectorAll('#patterns > .patterngroup')[50].children[5]?.querySelector('.seg'));
  }, r);
  assert.equal(drawnAtOnce, true);
  assert.deepEqual(await stripOf(far), shown);
  // A block drawn before, now far from view, is drawn in the new language when it comes near it again.
  await groupOf(104).scrollIntoViewIfNeeded();
  await passed.locator('.seg').first().waitFor();
  assert.match(await passed.locator('.patternhead').textContent(), /^Pattern 105 · /);
  assert.match(await passed.locator('.details').textContent(), /Stock: 6.000 mm/);
  await page.evaluate(() => window.scrollTo(0, 0));
});

test('a long plan is as high with its groups waiting as with every block drawn, in both directions', async () => {
  for (const language of ['tr', 'ar']) {
    // 605 blocks: the last group holds five.
    await draw(workshopPlan(605), { language });
    const height = () => page.evaluate(() => document.getElementById('patterns').getBoundingClientRect().height);
    const waiting = await height();
    assert.ok(await page.evaluate(() => document.querySelectorAll('#patterns .pattern').length < 605));
    await page.evaluate(() => dispatchEvent(new Event('beforeprint')));
    assert.equal(await page.locator('#patterns .pattern').count(), 605);
    assert.equal(await height(), waiting);
  }
  await draw(samplePlan);
});
