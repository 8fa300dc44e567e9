// Numbers as the user sees them: the Turkish form in every interface language.
const turkishNumber = new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 3 });

export function fmt(v) {
  return turkishNumber.format(v);
}
