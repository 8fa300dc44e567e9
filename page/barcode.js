// Code 128 symbols for the piece labels, as SVG. The encoder is JsBarcode's,
// bundled into the page by assemble.mjs as barcodeLibrary; it chooses the
// code sets that give the shortest symbol.

// Ten modules, the least the symbology allows, stand blank on each side
// within the drawing itself, so no neighbour on the label can narrow them.
const quietModules = 10;

// Code 128 holds ASCII alone: every other character, and % itself, stands as
// its UTF-8 bytes in %XX form, so that two texts never give the same symbol.
const utf8 = new TextEncoder();

export function barcodeText(text) {
  return text.replace(/[^\x20-\x24\x26-\x7e]/gu, (c) =>
    Array.from(utf8.encode(c), (b) => '%' + b.toString(16).toUpperCase().padStart(2, '0')).join(''));
}

// Each bar, a run of dark modules, is one rectangle of the one path.
function barPath(modules) {
  let d = '';
  for (const { 0: bar, index } of modules.matchAll(/1+/g)) d += `M${index} 0h${bar.length}v1h-${bar.length}z`;
  return d;
}

// The symbol of an ASCII text: the style sheet makes it --modules times the
// format's module wide, quiet zones included, and sets the bars' height.
export function barcodeSvg(text) {
  const modules = new barcodeLibrary.Code128Auto(text, {}).encode().data;
  const width = modules.length + 2 * quietModules;
  return `<svg class="labelbars" viewBox="-${quietModules} 0 ${width} 1" preserveAspectRatio="none"`
    + ` style="--modules:${width}" aria-hidden="true"><path d="${barPath(modules)}"/></svg>`;
}
