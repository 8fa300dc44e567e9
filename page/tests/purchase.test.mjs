// The purchase list of a plan made with buyable lengths: its lines, amounts
// and total, and the bytes of its CSV.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { init } from '../engine.js';
import { csvText } from '../project.js';
import { purchaseList, purchaseCsvRows } from '../purchase.js';

// The CSV lengths go through the engine's mm.
before(async () => {
  init(readFileSync(process.env.QZ_WASM ?? 'build/wasm/engine.wasm'));
});

const order = (code, S, inventory, purchase, price) => ({ code, S: S * 1000, bars: inventory + purchase, inventory, purchase, price });

// A bought at 60 a bar and 1.234,5675 a bar (a price per metre made per bar),
// its 6,500 mm bars all on hand; B bought without prices.
const orders = [
  order('A', 6000, 0, 3, 60000),
  order('A', 6500, 4, 0, 66000),
  order('A', 12000, 0, 2, 1234568),
  order('B', 5000, 1, 2, undefined),
];

test('the list holds the bought lines with their amounts and the total of those with a price', () => {
  const cases = [
    // name, orders, lines as [code, S, bars, price, amount], total
    ['every kind of line', orders, [['A', 6000000, 3, 60000, 180000], ['A', 12000000, 2, 1234568, 2469136], ['B', 5000000, 2, undefined, undefined]], 2649136],
    ['no line with a price', [orders[3]], [['B', 5000000, 2, undefined, undefined]], undefined],
    ['nothing bought', [orders[1]], [], undefined],
  ];
  for (const [name, orders, lines, total] of cases) {
    const list = purchaseList({ orders });
    assert.deepEqual(list.lines.map((l) => [l.code, l.S, l.bars, l.price, l.amount]), lines, name);
    assert.equal(list.total, total, name);
  }
});

test('the CSV has the format of the others: money with two decimals, empty cells where there is no price', () => {
  const csv = csvText(purchaseCsvRows({ orders }));
  assert.equal(
    csv,
    '\uFEFF"Profil";"Boy mm";"Alınacak boy";"Boy fiyatı";"Tutar"\r\n'
      + '"A";"6.000";"3";"60,00";"180,00"\r\n'
      + '"A";"12.000";"2";"1.234,57";"2.469,14"\r\n'
      + '"B";"5.000";"2";"";""\r\n'
      + '"Toplam";"";"";"";"2.649,14"',
  );
  assert.equal(csvText(purchaseCsvRows({ orders: [orders[1]] })), '\uFEFF"Profil";"Boy mm";"Alınacak boy";"Boy fiyatı";"Tutar"\r\n"Toplam";"";"";"";""');
});
