import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fmt } from '../format.js';
import { color } from '../render.js';

test('fmt writes the Turkish form with at most three decimals', () => {
  const cases = [
    [1234.5, '1.234,5'],
    [6000, '6.000'],
    [1000, '1.000'],
    [12, '12'],
    [0.25, '0,25'],
    [1.23456, '1,235'],
    [0.0625, '0,063'],
    [1234567.891, '1.234.567,891'],
    [-2.5, '-2,5'],
    // rounding starts from the shortest decimal form, not the binary value
    [1.0005, '1,001'],
    [999.9995, '1.000'],
  ];
  for (const [value, shown] of cases) assert.equal(fmt(value), shown, String(value));
});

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
