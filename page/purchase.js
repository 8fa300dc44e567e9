// What to buy: with buyable lengths set, the bars a plan buys per code and
// length at their prices, the job's total, and the list's CSV.
import { result } from './state.js';
import { T } from './texts.js';
import { $, esc } from './dom.js';
import { fmtMm, fmtMoney } from './format.js';
import { csv } from './project.js';

// Only a plan made with buyable lengths carries the cost of its purchase.
export function buysAtPrices(plan) {
  return plan.quality.some((q) => q.cost !== undefined);
}

function purchaseLine(o) {
  const amount = o.price === undefined ? undefined : o.purchase * o.price;
  return { code: o.code, S: o.S, bars: o.purchase, price: o.price, amount };
}

// The order rows that buy bars, each with its amount (in thousandths of the
// price's unit; none without a price), and the total of the amounts, none
// where no line has one. The total is summed before it is rounded, so it may
// differ from the sum of the rounded amounts by a cent.
export function purchaseList(plan) {
  const lines = plan.orders.filter((o) => o.purchase > 0).map(purchaseLine);
  const priced = lines.filter((line) => line.amount !== undefined);
  const total = priced.length > 0 ? priced.reduce((sum, line) => sum + line.amount, 0) : undefined;
  return { lines, total };
}

const moneyCell = (thousandths) => (thousandths === undefined ? '' : fmtMoney(thousandths));

function purchaseLineCells(line) {
  return [line.code, fmtMm(line.S), line.bars, moneyCell(line.price), moneyCell(line.amount)];
}

// The list is shown, and its CSV offered, only for a plan made with buyable lengths.
export function drawPurchaseList(r) {
  const shown = buysAtPrices(r);
  $('purchasebox').classList.toggle('hidden', !shown);
  $('purchasecsv').classList.toggle('hidden', !shown);
  const { lines, total } = shown ? purchaseList(r) : { lines: [], total: undefined };
  const rows = lines.map((line) => `<tr>${purchaseLineCells(line).map((c) => `<td>${esc(c)}</td>`).join('')}</tr>`);
  $('purchases').innerHTML = rows.join('');
  $('purchaseTotal').textContent = moneyCell(total);
}

export function purchaseCsvRows(plan) {
  const head = [22, 147, 148, 149, 150].map(T);
  const { lines, total } = purchaseList(plan);
  return [head, ...lines.map(purchaseLineCells), [T(151), '', '', '', moneyCell(total)]];
}

export function exportPurchases() {
  if (result && buysAtPrices(result)) csv('QZ_Satinalma.csv', purchaseCsvRows(result));
}
