// Prints every code point but the surrogates with the browser's upper case
// of it: "hex hex hex..." per line, code point first.
const lines = [];
for (let c = 0; c <= 0x10ffff; c++) {
  if (c >= 0xd800 && c <= 0xdfff) continue;
  const up = [...String.fromCodePoint(c).toUpperCase()].map((s) => s.codePointAt(0).toString(16));
  lines.push(c.toString(16) + ' ' + up.join(' '));
  if (lines.length === 65536) {
    process.stdout.write(lines.join('\n') + '\n');
    lines.length = 0;
  }
}
process.stdout.write(lines.join('\n') + '\n');
