// Rows pasted from a spreadsheet: each tab- or ";"-separated line becomes one cut row.
// All or nothing: one bad line adds no row at all.
import { LANG, T } from './texts.js';
import { $ } from './dom.js';
import { addRows, invalidate } from './tables.js';

export function parsePaste(text) {
  const parsed = [];
  for (const line of pasteLines(text)) {
    const cells = pasteCells(line);
    if (isPasteHeader(cells, line)) continue;
    if (cells.length < 5) throw new Error(T(52));
    parsed.push(pasteRow(rotatePasteColumns(cells), line));
  }
  return parsed;
}

export function importPaste() {
  let parsed;
  try {
    parsed = parsePaste($('paste').value);
  } catch (e) {
    $('error').textContent = e.message;
    return;
  }
  addRows(parsed);
  $('paste').value = '';
  $('error').textContent = '';
  invalidate();
}

// A lone CR stays inside its line; only LF (with an optional CR before it) ends one.
function pasteLines(text) {
  return text
    .trim()
    .split('\n')
    .map((line) => (line.endsWith('\r') ? line.slice(0, -1) : line))
    .filter((line) => line.length > 0);
}

function pasteCells(line) {
  const cells = line.split('\t');
  return cells.length < 5 ? line.split(';') : cells;
}

// Each heading that may open a header line (texts 10, 11 and 22 of a
// language), with the quantity headings (text 14) of the languages that use
// it: a line is then looked up once instead of once per language.
let pasteHeadings = null;

function headingsByLead() {
  if (pasteHeadings) return pasteHeadings;
  pasteHeadings = new Map();
  for (const texts of Object.values(LANG)) {
    for (const lead of [texts[10], texts[11], texts[22]]) {
      if (!pasteHeadings.has(lead)) pasteHeadings.set(lead, new Set());
      pasteHeadings.get(lead).add(texts[14]);
    }
  }
  return pasteHeadings;
}

// Regexes without the u flag match ASCII letters only against their own
// case partner, so Turkish İ and ı never count as i or I here.
function isPasteHeader(cells, line) {
  const first = cells[0];
  if ((/profil|kesim/i.test(first) || /^poz$/i.test(first)) && /adet/i.test(line)) return true;
  const quantities = headingsByLead().get(first.trim());
  return quantities !== undefined && cells.some((cell) => quantities.has(cell.trim()));
}

// Sheets that start with position and part and carry the profile code third.
function rotatePasteColumns(cells) {
  const position = cells[0].trim();
  const code = cells[2].trim();
  if (!/^[Dd][0-9]+$/.test(position) || !/^(?:[Tt][0-9]|25\s)/.test(code)) return cells;
  return [cells[2], cells[0], cells[1], ...cells.slice(3)];
}

function pasteRow(cells, line) {
  if (cells.length === 5) return cells;
  const left = pasteAngle(cells[4]);
  const right = cells.length >= 7 ? pasteAngle(cells[5]) : left;
  if (!isPasteAngle(left) || !isPasteAngle(right)) throw new Error(T(46) + line);
  const quantity = cells.length >= 7 ? cells[6] : cells[5];
  return [cells[0], cells[1], cells[2], cells[3], quantity, left, right];
}

function pasteAngle(cell) {
  return cell.trim().replace('°', '');
}

function isPasteAngle(angle) {
  return angle === '45' || angle === '90';
}
