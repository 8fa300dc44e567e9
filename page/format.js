// Numbers as the user sees them: the Turkish form in every interface language.
import { mm } from './engine.js';

// Made only for the numbers written with an exponent (from 1e21, below 1e-6)
// and those that are not finite: making it takes tens of milliseconds at start.
let turkishNumber = null;

function turkishByIntl(v) {
  turkishNumber ??= new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 3 });
  return turkishNumber.format(v);
}

// A string of digits plus one in its last place.
function plusOne(digits) {
  let i = digits.length - 1;
  while (i >= 0 && digits[i] === '9') i--;
  const head = i < 0 ? '1' : digits.slice(0, i) + (Number(digits[i]) + 1);
  return head + '0'.repeat(digits.length - 1 - i);
}

// What the Turkish Intl format with at most three decimals writes: the
// shortest decimal that reads back as v, rounded half away from zero, a
// decimal comma, a dot between thousands, and the sign of v (so "-0").
export function fmt(v) {
  const text = String(v);
  if (!Number.isFinite(v) || text.includes('e')) return turkishByIntl(v);
  let [whole, decimals = ''] = text.replace('-', '').split('.');
  if (decimals.length > 3) {
    const kept = decimals[3] >= '5' ? plusOne(whole + decimals.slice(0, 3)) : whole + decimals.slice(0, 3);
    whole = kept.slice(0, -3);
    decimals = kept.slice(-3);
  }
  decimals = decimals.replace(/0+$/, '');
  const sign = v < 0 || Object.is(v, -0) ? '-' : '';
  return sign + whole.replace(/\B(?=(\d{3})+$)/g, '.') + (decimals ? ',' + decimals : '');
}

// A plan length, given in units, in millimetres and in metres.
export function fmtMm(units) {
  return fmt(mm(units));
}

export function fmtMetres(units) {
  return fmt(mm(units) / 1000);
}

// An amount of money (never below zero), given in thousandths of the price's
// unit, which names no currency: always two decimals, the third rounded half
// up, in the same Turkish form.
export function fmtMoney(thousandths) {
  const digits = String(Math.floor((thousandths + 5) / 10)).padStart(3, '0');
  return digits.slice(0, -2).replace(/\B(?=(\d{3})+$)/g, '.') + ',' + digits.slice(-2);
}
