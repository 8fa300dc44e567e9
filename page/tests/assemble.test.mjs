// The assembly of the one page file: what it inlines, and every fault that
// must stop the build instead of shipping a broken or leaking page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';
import { inflateRawSync } from 'node:zlib';
import { assemble, bundleLibraries, AssemblyError } from '../assemble.mjs';

const html = `<!DOCTYPE html>
<html lang="tr">
<head>
<link rel="stylesheet" href="style.css">
</head>
<body>
<img src="logo.png" alt="QZ">
<script type="module" src="app.js"></script>
</body>
</html>
`;

const wasm = Uint8Array.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]);
const samplePlan = {
  job: { rows: [['A', 'D1', 'Kasa düşey', '1000', '2', '45', '90']] },
  plan: { patterns: [], totalBars: 0 },
};

const libraries = bundleLibraries();

function sources(change = {}) {
  return {
    html,
    css: 'body { background: url(data:image/png;base64,AAAA); }',
    logo: Buffer.from('png'),
    wasm,
    samplePlan,
    libraries,
    modules: [
      { name: 'state.js', text: "export let lang = 'tr';\nexport function setLang(code) {\n  lang = code;\n}\n" },
      {
        name: 'app.js',
        text: "import {\n  lang,\n  setLang,\n} from './state.js';\n\nexport function run() {\n  setLang('en');\n  return lang;\n}\n",
      },
    ],
    worker: [
      { name: 'engine.js', text: "export function init(engine) {\n  return 'engine ' + engine;\n}\n" },
      {
        name: 'search.js',
        text: "import { init } from './engine.js';\n\nexport function serveSearch(scope) {\n  scope.onmessage = (m) => scope.postMessage(init(m));\n}\n",
      },
    ],
    ...change,
  };
}

const withModule = (name, text) => ({ modules: [...sources().modules, { name, text }] });
const withWorkerModule = (name, text) => ({ worker: [...sources().worker, { name, text }] });

// The engine waits, deflated, as text in an inert template at the end of the
// head, followed by the script that starts it; the page script ends the body.
function partsOf(page) {
  const [, engine, start] = page.match(/<template>([^<]*)<\/template>\n<script>\n([\s\S]*?)<\/script>\n<\/head>/);
  const script = page.slice(page.lastIndexOf('<script>\n') + '<script>\n'.length, page.lastIndexOf('</script>\n</body>'));
  return { engine, start, script };
}

test('the page inlines style, logo, engine, the sample plan and modules into one classic script', () => {
  const page = assemble(sources());
  assert.match(page, /<style>\nbody \{ background: url\(data:image\/png;base64,AAAA\); \}\n<\/style>\n<template>/);
  assert.match(page, /<img src="data:image\/png;base64,cG5n" alt="QZ">/);
  const { engine, script } = partsOf(page);
  assert.deepEqual(inflateRawSync(Buffer.from(engine, 'base64')), Buffer.from(wasm));
  assert.match(script, /^'use strict';\nconst workerSource = /);
  assert.doesNotMatch(script, /\bimport\b|\bexport\b/);
  assert.ok(script.indexOf('let lang') < script.indexOf('function run'), 'modules keep their order');
  // The modules share one scope: app.js sees state.js's binding change.
  assert.equal(vm.runInNewContext(`${script}\nrun();`), 'en');
  assert.deepEqual(JSON.parse(vm.runInNewContext(`${script}\nJSON.stringify(samplePlan);`)), samplePlan);
});

// "D1-12" in Code 128: start B, three symbols in set B, a switch to set C,
// one for 12, the check symbol, and the stop of 13 modules.
test('the bundled barcode encoder stands in the page scope, before the modules, and encodes', () => {
  const { script } = partsOf(assemble(sources(withModule('render.js', 'export const bars = () => barcodeLibrary;'))));
  assert.ok(script.indexOf('barcodeLibrary=') < script.indexOf('// state.js'));
  const modules = vm.runInNewContext(`${script}\nnew (bars().Code128Auto)('D1-12', {}).encode().data;`);
  assert.equal(modules.length, 8 * 11 + 2);
  assert.match(modules, /^11010010000/);
  assert.match(modules, /1100011101011$/);
});

test('the script after the template removes it and compiles the engine from its text', async () => {
  const { engine, start } = partsOf(assemble(sources()));
  const started = (text) => {
    const template = { content: { textContent: text }, removed: false };
    template.remove = () => (template.removed = true);
    const document = { currentScript: { previousElementSibling: template } };
    const engineModule = vm.runInNewContext(`${start}\nengineModule;`, { document, atob, Response, DecompressionStream, WebAssembly });
    return { template, engineModule };
  };
  const { template, engineModule } = started(engine);
  assert.ok((await engineModule) instanceof WebAssembly.Module);
  assert.ok(template.removed);
  await assert.rejects(started('AAAA').engineModule);
});

test('the page is written in ASCII, its texts reaching the document and the script unchanged', () => {
  const text = 'Çıkış — العربية 中文 😀';
  const texts = { name: 'texts.js', text: `export const label = '${text}';\n// ${text}\nexport const shown = \`${text} \${label.length}\`;\n` };
  const page = assemble(sources({
    html: html.replace('alt="QZ">', `alt="QZ" title="${text}"><p>${text}</p>`),
    modules: [...sources().modules, texts],
  }));
  assert.doesNotMatch(page, /[^\0-\x7f]/);
  const references = (markup) => markup.replace(/&#x([0-9a-f]+);/g, (_, hex) => String.fromCodePoint(parseInt(hex, 16)));
  assert.equal(references(page.match(/<p>(.*)<\/p>/)[1]), text);
  assert.equal(references(page.match(/ title="([^"]*)"/)[1]), text);
  const { script } = partsOf(page);
  assert.deepEqual([...vm.runInNewContext(`${script}\n[label, shown];`)], [text, `${text} ${text.length}`]);
});

test('the worker is the engine and the search in one script, started on its own scope', () => {
  const { script } = partsOf(assemble(sources()));
  const workerSource = vm.runInNewContext(`${script}\nworkerSource;`);
  assert.match(workerSource, /^'use strict';\n/);
  assert.doesNotMatch(workerSource, /\bimport\b|\bexport\b|engineModule/);
  const posted = [];
  const self = { postMessage: (m) => posted.push(m) };
  vm.runInNewContext(workerSource, { self });
  self.onmessage('module');
  assert.deepEqual(posted, ['engine module']);
  // The page's own scope holds none of the worker's modules that it does not import.
  assert.doesNotMatch(script.replace(/const workerSource = .*\n/, ''), /serveSearch/);
});

test('faults in the modules stop the assembly', () => {
  const cases = [
    ['a name declared twice', withModule('render.js', 'function setLang() {}'), /'setLang' is declared in both state.js and render.js/],
    ['a destructured name twice', withModule('render.js', 'const { x: [lang] } = {};'), /'lang' is declared in both/],
    ['a module redeclaring the engine constant', withModule('render.js', 'const engineModule = 1;'), /'engineModule'/],
    ['a renamed import', withModule('render.js', "import { lang as l } from './state.js';"), /render\.js:1: import renamed/],
    ['a renamed export', withModule('render.js', 'const a = 1;\nexport { a as b };'), /render\.js:2: export renamed/],
    ['an import of a name not exported', withModule('render.js', "import { result } from './state.js';"), /'result' is not exported by state\.js/],
    ['an import from outside the page', withModule('render.js', "import { readFileSync } from 'node:fs';"), /not one of the page modules/],
    ['a default export', withModule('render.js', 'export default 1;'), /only named exports/],
    ['top-level await', withModule('render.js', 'await Promise.resolve();'), /render\.js: not valid as part of a classic script/],
    ['a syntax error', withModule('render.js', 'function ('), /render\.js: Unexpected token/],
    ['a page module importing the worker', withModule('render.js', "import { serveSearch } from './search.js';"), /not one of the page modules/],
    ['a worker module importing the page', withWorkerModule('more.js', "import { lang } from './state.js';"), /more\.js:1: imports '\.\/state\.js', which is not one of the worker modules/],
    ['a name declared twice in the worker', withWorkerModule('more.js', 'function init() {}'), /'init' is declared in both engine\.js and more\.js/],
    ['a module redeclaring the worker constant', withModule('render.js', 'let workerSource;'), /'workerSource'/],
    ['a module redeclaring the bundled libraries', withModule('render.js', 'let barcodeLibrary;'), /'barcodeLibrary'/],
    ['a character beyond ASCII outside a literal', withModule('render.js', 'const\u00a0a = 1;'), /changes meaning when written in ASCII/],
    ['a character beyond ASCII after a backslash', withModule('render.js', "const a = '\\é';"), /changes meaning when written in ASCII/],
    ['a tagged template beyond ASCII', withModule('render.js', 'const a = String.raw`é`;'), /tagged template/],
  ];
  for (const [name, change, message] of cases) {
    assert.throws(() => assemble(sources(change)), (e) => e instanceof AssemblyError && message.test(e.message), name);
  }
});

test('end tags, inline breakers and external references stop the assembly', () => {
  const cases = [
    ['</head> in the style sheet', { css: '/* </head> */' }, /<\/head> exactly once, found 2/],
    ['</body> in a script string', withModule('render.js', "const end = '</body>';"), /<\/body> exactly once, found 2/],
    ['</script in a script string', withModule('render.js', "const end = '</SCRIPT>';"), /<\/script/],
    ['</style in the style sheet', { css: 'a { content: "</style>"; }' }, /<\/style/],
    ['content after the body', { html: html.replace('</body>\n</html>', '</body>\n<p>late</p>\n</html>') }, /real end of the body/],
    ['an image from the net', { html: html.replace('alt="QZ">', 'alt="QZ"><img src="http://example.org/a.png">') }, /external reference left in the markup: src="http:/],
    ['a link to another file', { html: html.replace('<body>', '<body><link rel="icon" href=favicon.ico>') }, /href="favicon\.ico"/],
    ['a style sheet import', { css: '@import "more.css";' }, /@import/],
    ['a style sheet url', { css: "body { background: url('bg.png'); }" }, /url\(bg\.png\)/],
    ['a character beyond ASCII in the style sheet', { css: 'a::after { content: "→"; }' }, /style sheet holds a character beyond ASCII/],
    ['a missing marker', { html: html.replace('<link rel="stylesheet" href="style.css">', '') }, /exactly once, found 0/],
    ['an engine that is not WebAssembly', { wasm: new Uint8Array(0) }, /not a WebAssembly module/],
  ];
  for (const [name, change, message] of cases) {
    assert.throws(() => assemble(sources(change)), (e) => e instanceof AssemblyError && message.test(e.message), name);
  }
});

test('the command fails with a message and a non-zero exit', () => {
  const script = fileURLToPath(new URL('../assemble.mjs', import.meta.url));
  const run = spawnSync(process.execPath, [script, '--wasm', '/nonexistent/engine.wasm', '--out', '/nonexistent/qz.html'], {
    encoding: 'utf8',
  });
  assert.notEqual(run.status, 0);
  assert.match(run.stderr, /^assemble: .*engine\.wasm/);
});
