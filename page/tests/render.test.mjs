import { test } from 'node:test';
import assert from 'node:assert/strict';
import { color } from '../render.js';

test('color gives palette colours to D1 to D10 and hashed hues to the rest', () => {
  const cases = [
    ['D1', '#ef7777'],
    ['D01', '#ef7777'],
    ['d4', '#ff9d40'],
    ['D04', '#ff9d40'],
    ['D010', '#d9d36b'],
    ['D0', 'hsl(356 65% 70%)'],
    ['D11', 'hsl(316 65% 70%)'],
    ['D', 'hsl(68 65% 70%)'],
    ['DX1', 'hsl(85 65% 70%)'],
    ['A', 'hsl(65 65% 70%)'],
    // wraps past 2^32 on the way
    ['KASA-ÜST-1', 'hsl(40 65% 70%)'],
    // a character beyond the BMP counts once, by its high surrogate
    ['\u{1F600}', 'hsl(277 65% 70%)'],
  ];
  for (const [poz, shown] of cases) assert.equal(color(poz), shown, poz);
});
