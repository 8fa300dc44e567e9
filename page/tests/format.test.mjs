import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fmt, fmtMoney } from '../format.js';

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
    [-0, '-0'],
    [-0.0004, '-0'],
    [NaN, 'NaN'],
    [-Infinity, '-∞'],
    [1e21, '1.000.000.000.000.000.000.000'],
    [1e-7, '0'],
  ];
  for (const [value, shown] of cases) assert.equal(fmt(value), shown, String(value));
});

test('fmt writes what the Turkish Intl format writes', () => {
  const intl = new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 3 });
  let seed = 1;
  const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  for (let i = 0; i < 20000; i++) {
    const any = (random() - 0.3) * 10 ** Math.floor(random() * 24 - 8);
    // halves at the fourth decimal, whole numbers, lengths of a tenth of a micrometre
    const value = [any, (Math.round(any * 1000) + 0.5) / 1000, Math.round(any), Math.round(any * 1e4) / 1e4][i % 4];
    assert.equal(fmt(value), intl.format(value), String(value));
  }
});

test('fmtMoney writes two decimals from thousandths, halves rounded up', () => {
  const cases = [
    [0, '0,00'],
    [4, '0,00'],
    [5, '0,01'],
    [10000, '10,00'],
    [66000, '66,00'],
    [1234565, '1.234,57'],
    [1234564, '1.234,56'],
    [999995, '1.000,00'],
    [123456789012, '123.456.789,01'],
  ];
  for (const [value, shown] of cases) assert.equal(fmtMoney(value), shown, String(value));
});
