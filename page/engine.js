// Bridge to the cutting-plan engine, a WebAssembly module. Texts and numbers
// go in as one block per call, plans come out as one block of numbers and one
// of distinct texts (see engine/wasm/abi.cpp); a failure becomes an Error
// whose message is the text in the current language followed by the detail.

export const unit = 1000;

let engineApi = null;
// The compiled module, which a worker can be given to run the engine too.
export let engineCode = null;
let engineMessage = (n) => `[${n}] `;
const engineUtf8In = new TextEncoder();
// ignoreBOM keeps a leading U+FEFF that belongs to a text.
const engineUtf8Out = new TextDecoder('utf-8', { ignoreBOM: true });
const engineUtf16Out = new TextDecoder('utf-16le', { ignoreBOM: true });
// Made when first needed: making it takes tens of milliseconds.
let engineCollator = null;

// The module's memory as bytes; a grow detaches the old view, which then
// reads as empty.
let engineHeap = new Uint8Array(0);

function engineMemory() {
  if (engineHeap.byteLength === 0) engineHeap = new Uint8Array(engineApi.memory.buffer);
  return engineHeap;
}

function engineBytes(ptr, length) {
  return engineMemory().subarray(ptr, ptr + length);
}

function engineUpper(ptr, length, out, room) {
  const upper = engineUtf8Out.decode(engineBytes(ptr, length)).toUpperCase();
  const { read, written } = engineUtf8In.encodeInto(upper, engineBytes(out, room));
  return read < upper.length ? -3 * upper.length : written;
}

// Sorting many items of one length collates their short, mostly ASCII texts
// again and again: those are decoded here, cheaper than by TextDecoder.
function engineShortText(ptr, length) {
  const heap = engineMemory();
  const end = ptr + length;
  if (length > 32) return engineUtf8Out.decode(heap.subarray(ptr, end));
  let text = '';
  for (let i = ptr; i < end; i++) {
    const c = heap[i];
    if (c > 0x7f) return engineUtf8Out.decode(heap.subarray(ptr, end));
    text += String.fromCharCode(c);
  }
  return text;
}

// The page makes the collation rules once it is idle after start-up.
export function prepareCollation() {
  engineCollator ??= new Intl.Collator();
}

function engineCollate(a, aLength, b, bLength) {
  prepareCollation();
  return engineCollator.compare(engineShortText(a, aLength), engineShortText(b, bLength));
}

// The C++ library can only say why it aborts, on standard error; the other
// system calls it links are never reached.
function engineSystem(module) {
  const calls = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    if (from === 'wasi_snapshot_preview1') calls[name] = () => 52; // ENOSYS
  }
  calls.fd_write = (fd, vectors, count, written) => {
    const view = new DataView(engineApi.memory.buffer);
    let text = '';
    let total = 0;
    for (let i = 0; i < count; i++) {
      const at = view.getUint32(vectors + i * 8, true);
      const length = view.getUint32(vectors + i * 8 + 4, true);
      text += engineUtf8Out.decode(engineBytes(at, length));
      total += length;
    }
    console.error(text);
    view.setUint32(written, total, true);
    return 0;
  };
  return calls;
}

// The watcher of the search under way: progress(steps, gap) says whether it
// wants the best plan so far, which best(plan) then receives.
let engineWatch = null;

function engineProgress(steps, gap) {
  return engineWatch?.progress(steps, gap) ? 1 : 0;
}

function engineBest() {
  engineWatch.best(readPlan(readOutput()));
}

// Takes the module's bytes, or the module itself as compiled elsewhere, and
// throws if it cannot start. Compiling only checks the module: each function
// is compiled when first called.
export function init(bytes) {
  const module = bytes instanceof WebAssembly.Module ? bytes : new WebAssembly.Module(bytes);
  const instance = new WebAssembly.Instance(module, {
    env: { upper: engineUpper, collate: engineCollate, searchProgress: engineProgress, searchBest: engineBest },
    wasi_snapshot_preview1: engineSystem(module),
  });
  engineApi = instance.exports;
  engineCode = module;
  engineHeap = new Uint8Array(0);
  engineApi._initialize();
  describePlan();
}

export function setMessages(fn) {
  engineMessage = fn;
}

function asText(value) {
  return value == null ? '' : String(value);
}

function wholeUnits(value, what) {
  if (!Number.isSafeInteger(value)) throw new RangeError(`${what} must be a whole number of units: ${value}`);
  return value;
}

// Writes the input of the next call: texts travel as one UTF-8 block with
// their lengths in UTF-16 code units.
function writeInput(texts, numbers) {
  const bytes = engineUtf8In.encode(texts.join(''));
  const base = engineApi.qz_input(numbers.length, texts.length, bytes.length);
  const memory = engineApi.memory.buffer;
  new Float64Array(memory, base, numbers.length).set(numbers);
  const lengths = new Uint32Array(memory, base + numbers.length * 8, texts.length);
  for (let i = 0; i < texts.length; i++) lengths[i] = texts[i].length;
  new Uint8Array(memory, base + numbers.length * 8 + texts.length * 4, bytes.length).set(bytes);
}

function readOutput() {
  const memory = engineApi.memory.buffer;
  const [numbersAt, numberCount, textAt, textUnits, lengthsAt, textCount] = new Uint32Array(
    memory,
    engineApi.qz_output(),
    6,
  );
  const block = engineUtf16Out.decode(new Uint8Array(memory, textAt, textUnits * 2));
  const lengths = new Uint32Array(memory, lengthsAt, textCount);
  const texts = new Array(textCount);
  for (let i = 0, at = 0; i < textCount; i++) texts[i] = block.slice(at, (at += lengths[i]));
  return { numbers: new Float64Array(memory, numbersAt, numberCount), texts };
}

function engineFailure(text, detail) {
  const error = new Error(engineMessage(text) + detail);
  error.text = text;
  error.detail = detail;
  return error;
}

function callEngine(operation) {
  const status = engineApi[operation]();
  const out = readOutput();
  if (status !== 0) throw engineFailure(status, out.texts[0]);
  return out;
}

export function num(text) {
  writeInput([asText(text)], []);
  return engineApi.qz_num();
}

export function scale(text) {
  writeInput([asText(text)], []);
  return engineApi.qz_scale();
}

export function mm(units) {
  return engineApi.qz_mm(units);
}

export function settings(stockText, kerfText, cutRowCount) {
  writeInput([asText(stockText), asText(kerfText)], [cutRowCount]);
  const { numbers } = callEngine('qz_settings');
  return { S: numbers[0], K: numbers[1] };
}

// The minimum usable offcut length in units; 0 when off.
export function offcutLength(text) {
  writeInput([asText(text)], []);
  return callEngine('qz_offcut').numbers[0];
}

export function getStockMap(K, stockRows) {
  const texts = [];
  for (const row of stockRows) texts.push(asText(row[0]), asText(row[1]), asText(row[2]));
  writeInput(texts, [wholeUnits(K, 'K'), stockRows.length]);
  const { numbers, texts: codes } = callEngine('qz_stock_map');
  const map = new Map();
  for (let at = 0; at < numbers.length; ) {
    const code = codes[numbers[at++]];
    const entries = new Array(numbers[at++]);
    for (let i = 0; i < entries.length; i++, at += 2) entries[i] = { S: numbers[at], n: numbers[at + 1] };
    map.set(code, entries);
  }
  return map;
}

// The buyable lengths from rows of [code, length, price, per] texts: a Map
// from code ('' for every code without rows of its own) to [{ S, price }],
// in units, price per bar undefined for a length without one.
export function buySettings(K, buyRows) {
  const texts = [];
  for (const row of buyRows) for (let i = 0; i < 4; i++) texts.push(asText(row[i] ?? ''));
  writeInput(texts, [wholeUnits(K, 'K'), buyRows.length]);
  const { numbers, texts: codes } = callEngine('qz_buy');
  const map = new Map();
  for (let at = 0; at < numbers.length; ) {
    const code = codes[numbers[at++]];
    const lengths = new Array(numbers[at++]);
    for (let i = 0; i < lengths.length; i++, at += 3)
      lengths[i] = { S: numbers[at], price: numbers[at + 1] === 1 ? numbers[at + 2] : undefined };
    map.set(code, lengths);
  }
  return map;
}

// The saw's terms from the texts of the front trim, end trim and grip, in
// units, for a job of default length S and kerf K.
export function sawSettings(frontText, endText, gripText, S, K) {
  writeInput([asText(frontText), asText(endText), asText(gripText)], [S, K]);
  const { numbers } = callEngine('qz_saw');
  return { trimFront: numbers[0], trimEnd: numbers[1], grip: numbers[2] };
}

// What the engine takes of a job as the page reads it (rows, the texts of
// stock, kerf, the minimum offcut and the saw's terms, stockRows, and
// buyRows where there are any): the job's settings in units and the stock
// by code.
export function jobInput(job) {
  const { S, K } = settings(job.stock, job.kerf, job.rows.length);
  const offcut = offcutLength(job.offcut);
  const saw = sawSettings(job.trimFront ?? '', job.trimEnd ?? '', job.grip ?? '', S, K);
  const stockMap = getStockMap(K, job.stockRows);
  const buy = buySettings(K, job.buyRows ?? []);
  return { settings: buy.size > 0 ? { S, K, offcut, ...saw, buy } : { S, K, offcut, ...saw }, stockMap };
}

// The settings of a job, in units: { S, K, offcut, trimFront, trimEnd, grip,
// buy }, any of the last five left out for off (buy as buySettings gives
// it). watch, for a long search:
// { progress(steps, gap), best(plan) }, as engineWatch.
export function optimize(data, settings, stockMap, priority = 'best', watch = null) {
  const stock = stockMap ?? new Map();
  const texts = [asText(priority)];
  const numbers = [wholeUnits(settings.S, 'S'), wholeUnits(settings.K, 'K')];
  for (const name of ['offcut', 'trimFront', 'trimEnd', 'grip']) numbers.push(wholeUnits(settings[name] ?? 0, name));
  numbers.push(data.length);
  for (const row of data) numbers.push(row.length);
  for (const row of data) for (const field of row) texts.push(asText(field));
  numbers.push(stock.size);
  for (const [code, entries] of stock) {
    texts.push(asText(code));
    numbers.push(entries.length);
    for (const { S, n } of entries) numbers.push(wholeUnits(S, 'S'), wholeUnits(n, 'n'));
  }
  const buy = settings.buy ?? new Map();
  numbers.push(buy.size);
  for (const [code, lengths] of buy) {
    texts.push(asText(code));
    numbers.push(lengths.length);
    for (const { S, price } of lengths)
      numbers.push(wholeUnits(S, 'S'), price === undefined ? 0 : 1, price === undefined ? 0 : wholeUnits(price, 'price'));
  }
  writeInput(texts, numbers);
  engineWatch = watch;
  try {
    return readPlan(callEngine('qz_optimize'));
  } finally {
    engineWatch = null;
  }
}

// Reads a plan as the module writes it: the fields of each record in the
// order of the module's own description of them, so reader and writer
// cannot fall out of step. Built once per module, at init.
let planReader = null;

// A cursor over one output of the module, which the readers advance.
const planInput = { numbers: null, texts: null, at: 0 };

function planNumber() {
  return planInput.numbers[planInput.at++];
}

function planText() {
  return planInput.texts[planInput.numbers[planInput.at++]];
}

function planFlag() {
  return planInput.numbers[planInput.at++] === 1;
}

// The kinds of engine/described.hpp: text, number, flag, list, and a list
// or a number that may be absent (undefined, and then no member of its record).
function fieldReader(kind, record) {
  if (kind === 0) return planText;
  if (kind === 1) return planNumber;
  if (kind === 2) return planFlag;
  if (kind === 4) return optionalReader(listReader(record));
  if (kind === 5) return optionalReader(planNumber);
  return listReader(record);
}

function optionalReader(read) {
  return () => (planFlag() ? read() : undefined);
}

function listReader(record) {
  return () => {
    const list = new Array(planNumber());
    for (let i = 0; i < list.length; i++) list[i] = record();
    return list;
  };
}

// A record's description is its number of fields, then per field its name
// and kind, a list's followed by its record's description.
function recordReader() {
  const names = new Array(planNumber());
  const reads = new Array(names.length);
  for (let i = 0; i < names.length; i++) {
    names[i] = planText();
    const kind = planNumber();
    reads[i] = fieldReader(kind, kind === 3 || kind === 4 ? recordReader() : null);
  }
  return () => {
    const record = {};
    for (let i = 0; i < names.length; i++) {
      const value = reads[i]();
      if (value !== undefined) record[names[i]] = value;
    }
    return record;
  };
}

function readFrom({ numbers, texts }, read) {
  Object.assign(planInput, { numbers, texts, at: 0 });
  try {
    return read();
  } finally {
    Object.assign(planInput, { numbers: null, texts: null });
  }
}

function describePlan() {
  engineApi.qz_plan_fields();
  planReader = readFrom(readOutput(), recordReader);
}

function readPlan(output) {
  return readFrom(output, planReader);
}
