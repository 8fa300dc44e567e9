import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fmt } from '../format.js';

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
