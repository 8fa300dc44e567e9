// The quality line of a plan and the offer to search: totals over the codes,
// the wording in several languages, and the cases without a usable bound.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import * as engine from '../engine.js';
import { setLang } from '../state.js';
import { planQuality, qualityText, mayImprove } from '../quality.js';

before(async () => {
  engine.init(readFileSync(process.env.QZ_WASM ?? join(process.env.QZ_BUILD ?? 'build', 'wasm/engine.wasm')));
});

const m = 1000 * 1000; // units per metre
// A code with nothing on hand, which buys all it cuts.
const code = (used, bound, proven) => ({
  code: 'A',
  used: used * m,
  bound: bound * m,
  proven,
  bought: used * m,
  boughtBound: bound * m,
  onHand: 0,
  startUsed: used * m,
});

test('the line and the offer for every kind of plan', () => {
  const cases = [
    // name, quality, stopped, line, offer
    ['every code proven', [code(36, 36, true), code(12, 11.5, true)], false, 'Plan quality: proven optimal', false],
    ['no codes at all', [], false, 'Plan quality: proven optimal', false],
    [
      'room over two codes, summed before the share is taken',
      [code(36, 36, true), code(730.5, 722.5, false)],
      false,
      'Plan quality: at most 8 m (1,055 %) more material than the least possible',
      true,
    ],
    ['a gap below a millimetre', [code(6.0004, 6, false)], false, 'Plan quality: at most 0 m (0,007 %) more material than the least possible', true],
    ['no room left, not proven', [code(6, 6, false)], false, 'Plan quality: at most 0 m (0 %) more material than the least possible', false],
    ['no bound', [code(722.5, 0, false)], false, 'Plan quality: no lower bound known', true],
    [
      'a stopped search',
      [code(730.5, 722.5, false)],
      true,
      'Plan quality: at most 8 m (1,107 %) more material than the least possible — search stopped, not proven optimal',
      true,
    ],
    ['a stopped search without a bound', [code(6, 0, false)], true, 'Plan quality: no lower bound known — search stopped, not proven optimal', true],
    ['a stopped search that had proven its plan', [code(6, 6, true)], true, 'Plan quality: proven optimal', false],
  ];
  setLang('en');
  try {
    for (const [name, quality, stopped, line, offer] of cases) {
      const plan = { quality, stopped };
      assert.equal(qualityText(plan), line, name);
      assert.equal(mayImprove(plan), offer, name);
    }
  } finally {
    setLang('tr');
  }
});

// The sample job: 722.5 m of bars on hand; "best" buys nothing, "optimal"
// buys 52 bars of 6000 mm to cut 15.5 m less.
test('with bars on hand, the line says what the plan buys beyond need', () => {
  const onHand = (used, bought, startUsed = used) => ({
    ...code(used, 707, used === 707),
    bought: bought * m,
    boughtBound: 0,
    onHand: 722.5 * m,
    startUsed: startUsed * m,
  });
  const bought = (bars) => [{ code: 'A', S: 6000 * 1000, purchase: bars }];
  const cases = [
    // name, strategy, quality, orders, line
    ['buys nothing', 'best', [onHand(722.5, 0)], [], 'Plan quality: at most 15,5 m (2,192 %) more material than the least possible · buys the least possible'],
    ['stock proven', 'stock', [{ ...onHand(713, 0), proven: true }], [], 'Plan quality: proven optimal · buys the least possible'],
    ['buys more', 'long', [onHand(722.5, 12)], bought(2), 'Plan quality: at most 15,5 m (2,192 %) more material than the least possible · buys at most 12 m (2 × 6.000 mm) more than needed'],
    [
      'optimal saves material by buying',
      'optimal',
      [onHand(707, 312, 722.5)],
      bought(52),
      'Plan quality: proven optimal · saves 15,5 m of material and buys at most 312 m (52 × 6.000 mm) more than needed',
    ],
    [
      'buys more of two lengths, no count of bars of one',
      'long',
      [onHand(722.5, 12.5)],
      [...bought(1), { code: 'A', S: 6500 * 1000, purchase: 1 }],
      'Plan quality: at most 15,5 m (2,192 %) more material than the least possible · buys at most 12,5 m more than needed',
    ],
  ];
  setLang('en');
  try {
    for (const [name, strategy, quality, orders, line] of cases) assert.equal(qualityText({ quality, orders }, strategy), line, name);
    setLang('ar');
    assert.equal(
      qualityText({ quality: [onHand(707, 312, 722.5)], orders: bought(52) }, 'optimal'),
      'جودة الخطة: ثبت أنها الأمثل · يوفّر \u206615,5 m\u2069 من المادة ويشتري زيادة لا تتجاوز \u2066312 m\u2069 (\u206652 × 6.000 mm\u2069) على الحاجة',
    );
  } finally {
    setLang('tr');
  }
});

test('totals in units, the gap never below zero', () => {
  assert.deepEqual(planQuality([code(10, 9, true), code(5, 5, false)]), { used: 15 * m, bound: 14 * m, gap: m, proven: false });
  assert.deepEqual(planQuality([code(5, 6, false)]).gap, 0);
});

test('figures keep the Turkish form in every language, Arabic included', () => {
  const plan = { quality: [code(1234.5, 1000, false)] };
  const lines = [
    ['tr', 'Plan kalitesi: mümkün olan en az malzemeden en çok 234,5 m (23,45 %) fazla malzeme'],
    ['de', 'Planqualität: höchstens 234,5 m (23,45 %) mehr Material als der geringstmögliche Verbrauch'],
    ['ar', 'جودة الخطة: زيادة لا تتجاوز \u2066234,5 m\u2069 (\u206623,45 %\u2069) من المادة على أقل كمية ممكنة'],
    ['zh', '方案质量：用料至多比最小可能用量多 234,5 m（23,45 %）'],
  ];
  try {
    for (const [language, line] of lines) {
      setLang(language);
      assert.equal(qualityText(plan), line, language);
    }
  } finally {
    setLang('tr');
  }
});

// The sample's profile bought at prices, 6000 mm at 60 and 6500 mm at 66 a
// bar: its cost in thousandths of the price's unit, beside its length.
test('under "stock" the codes bought at prices are spoken of in money, elsewhere in length', () => {
  const priced = (cost, costBound, fields = {}) => ({ ...code(12.5, 12, false), cost, costBound, ...fields });
  const orders = [
    { code: 'A', S: 6000 * 1000, purchase: 1, price: 60000 },
    { code: 'A', S: 6500 * 1000, purchase: 1, price: 66000 },
  ];
  const onHand = { onHand: 722.5 * m, boughtBound: 12.5 * m };
  const unpriced = { ...code(6, 6, true), code: 'B', ...onHand, bought: 12 * m, boughtBound: 6 * m };
  const material = 'Plan quality: at most 0,5 m (4,167 %) more material than the least possible';
  const cases = [
    // name, strategy, quality, orders, line
    ['least cost, nothing on hand', 'stock', [priced(126000, 126000)], orders, `${material} · buys at the least cost possible`],
    ['a cost above the cheapest, rounded half up', 'stock', [priced(126000, 113995)], orders, `${material} · costs at most 12,01 more than the cheapest purchase`],
    ['less than a cent above it', 'stock', [priced(126000, 125996)], orders, `${material} · costs at most 0,00 more than the cheapest purchase`],
    ['bars on hand, in money all the same', 'stock', [priced(126000, 126000, onHand)], orders, `${material} · buys at the least cost possible`],
    ['"best" as before', 'best', [priced(126000, 60000)], orders, material],
    ['"optimal" in length as before', 'optimal', [priced(126000, 60000, { ...onHand, boughtBound: 6.5 * m })], [orders[0]],
      `${material} · buys at most 6 m (1 × 6.000 mm) more than needed`],
    ['lengths without prices as before', 'stock', [priced(12.5 * m, 12 * m)], orders.map(({ price, ...o }) => o), material],
    [
      'a code without prices beside one with',
      'stock',
      [priced(126000, 126000), unpriced],
      [...orders, { code: 'B', S: 6000 * 1000, purchase: 2 }],
      'Plan quality: at most 0,5 m (2,778 %) more material than the least possible · buys at the least cost possible'
        + ' · buys at most 6 m (1 × 6.000 mm) more than needed',
    ],
  ];
  setLang('en');
  try {
    for (const [name, strategy, quality, orders, line] of cases) assert.equal(qualityText({ quality, orders }, strategy), line, name);
    setLang('ar');
    assert.ok(qualityText({ quality: [priced(126000, 113995)], orders }, 'stock').endsWith(' · تكلّف زيادة لا تتجاوز \u206612,01\u2069 على أرخص شراء'));
  } finally {
    setLang('tr');
  }
});
