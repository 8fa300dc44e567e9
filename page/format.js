// Numbers as the user sees them: the Turkish form in every interface language.
import { mm } from './engine.js';

// Made when first needed: making it takes tens of milliseconds, which the
// page spends while the engine compiles.
let turkishNumber = null;

export function prepareNumbers() {
  turkishNumber ??= new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 3 });
}

export function fmt(v) {
  prepareNumbers();
  return turkishNumber.format(v);
}

// A plan length, given in units, in millimetres and in metres.
export function fmtMm(units) {
  return fmt(mm(units));
}

export function fmtMetres(units) {
  return fmt(mm(units) / 1000);
}
