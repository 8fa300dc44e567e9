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
const code = (used, bound, proven) => ({ code: 'A', used: used * m, bound: bound * m, proven });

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
