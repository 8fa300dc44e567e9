// Assembles the page sources, the logo and the engine's WebAssembly module into
// one self-contained HTML file. Every check that fails stops the build: a page
// that loads anything from outside, or that the host cannot patch at its end
// tags, must never be shipped.
//
//   node page/assemble.mjs --wasm build/wasm/engine.wasm --out build/page/qz.html
import { parse } from 'acorn';
import { buildSync } from 'esbuild';
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { deflateRawSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as engine from './engine.js';
import { sampleProject } from './tables.js';

// The order of page/README.md: each module after the ones it reads at load.
const moduleOrder = [
  'state.js',
  'texts.js',
  'dom.js',
  'engine.js',
  'format.js',
  'optimal.js',
  'tables.js',
  'quality.js',
  'render.js',
  'barcode.js',
  'labels.js',
  'offcuts.js',
  'purchase.js',
  'paste.js',
  'project.js',
  'app.js',
];

// The worker of the "optimal" search, from the same sources: the engine bridge
// and the search, in this order, then started on the worker's own scope.
const workerOrder = ['engine.js', 'search.js'];
const workerStart = 'serveSearch(self);';

const styleTag = '<link rel="stylesheet" href="style.css">';
const logoRef = 'src="logo.png"';
const scriptTag = '<script type="module" src="app.js"></script>';

export class AssemblyError extends Error {}

function fail(message) {
  throw new AssemblyError(message);
}

function replaceOnce(html, marker, replacement) {
  const n = count(html, marker);
  if (n !== 1) fail(`index.html must hold ${marker} exactly once, found ${n}`);
  // A function, so that "$&" and the like in the replacement stay as they are.
  return html.replace(marker, () => replacement);
}

function boundNames(pattern) {
  switch (pattern.type) {
    case 'Identifier':
      return [pattern.name];
    case 'ObjectPattern':
      return pattern.properties.flatMap((p) => boundNames(p.type === 'RestElement' ? p.argument : p.value));
    case 'ArrayPattern':
      return pattern.elements.filter(Boolean).flatMap(boundNames);
    case 'RestElement':
      return boundNames(pattern.argument);
    case 'AssignmentPattern':
      return boundNames(pattern.left);
    default:
      return [];
  }
}

function declaredNames(node) {
  if (node.type === 'VariableDeclaration') return node.declarations.flatMap((d) => boundNames(d.id));
  if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') return [node.id.name];
  return [];
}

function lineOf(text, offset) {
  return text.slice(0, offset).split('\n').length;
}

// One module's top-level names, its imports and exports, and its text with
// the import statements and export keywords cut out.
function readModule(name, text, set) {
  let ast;
  try {
    ast = parse(text, { ecmaVersion: 'latest', sourceType: 'module' });
  } catch (e) {
    fail(`${name}: ${e.message}`);
  }
  const declared = [];
  const exported = [];
  const imports = [];
  const cuts = [];
  const where = (node) => `${name}:${lineOf(text, node.start)}`;
  for (const node of ast.body) {
    if (node.type === 'ImportDeclaration') {
      const from = node.source.value;
      if (!from.startsWith('./') || !set.names.includes(from.slice(2))) {
        fail(`${where(node)}: imports '${from}', which is not one of the ${set.what} modules`);
      }
      for (const s of node.specifiers) {
        if (s.type !== 'ImportSpecifier') fail(`${where(node)}: only named imports can be assembled`);
        if (s.imported.name !== s.local.name) {
          fail(`${where(node)}: import renamed ('${s.imported.name} as ${s.local.name}'); all modules share one scope`);
        }
        imports.push({ name: s.local.name, from: from.slice(2), at: where(node) });
      }
      cuts.push([node.start, node.end]);
    } else if (node.type === 'ExportNamedDeclaration') {
      if (node.source) fail(`${where(node)}: re-exports cannot be assembled`);
      if (node.declaration) {
        const names = declaredNames(node.declaration);
        declared.push(...names);
        exported.push(...names);
        cuts.push([node.start, node.declaration.start]);
      } else {
        for (const s of node.specifiers) {
          if (s.local.name !== s.exported.name) {
            fail(`${where(node)}: export renamed ('${s.local.name} as ${s.exported.name}'); all modules share one scope`);
          }
          exported.push(s.local.name);
        }
        cuts.push([node.start, node.end]);
      }
    } else if (node.type === 'ExportDefaultDeclaration' || node.type === 'ExportAllDeclaration') {
      fail(`${where(node)}: only named exports can be assembled`);
    } else {
      declared.push(...declaredNames(node));
    }
  }
  let body = text;
  for (const [start, end] of cuts.reverse()) body = body.slice(0, start) + body.slice(end);
  // A classic script rejects what only a module allows (top-level await,
  // import()), and a module's text must still make sense on its own.
  try {
    parse(body, { ecmaVersion: 'latest', sourceType: 'script' });
  } catch (e) {
    fail(`${name}: not valid as part of a classic script: ${e.message}`);
  }
  return { name, declared, exported, imports, body };
}

function checkNames(modules, reserved) {
  const owner = new Map(reserved.map((name) => [name, 'the assembled script']));
  for (const m of modules) {
    for (const n of m.declared) {
      if (owner.has(n)) fail(`'${n}' is declared in both ${owner.get(n)} and ${m.name}; all modules share one scope`);
      owner.set(n, m.name);
    }
  }
  const exports = new Map(modules.map((m) => [m.name, m.exported]));
  for (const m of modules) {
    for (const i of m.imports) {
      if (!exports.get(i.from)?.includes(i.name)) fail(`${i.at}: '${i.name}' is not exported by ${i.from}`);
    }
  }
}

const pageSet = {
  what: 'page',
  names: moduleOrder,
  reserved: ['engineModule', 'workerSource', 'samplePlan', 'barcodeLibrary'],
};
const workerSet = { what: 'worker', names: workerOrder, reserved: [] };

// The modules' bodies as one classic script in one scope, in the given order.
function joinModules(modules, set) {
  const read = modules.map((m) => readModule(m.name, m.text, set));
  checkNames(read, set.reserved);
  return read.map((m) => `// ${m.name}\n${m.body.trim()}\n`).join('\n');
}

// The engine, deflated and in base64, stands in an inert template right after
// the style sheet, at the end of the head, where a script of its own starts
// compiling it in the background while the browser parses the body: the page
// script finds it compiled, the promise engineModule. Deflated, the document
// is half as long to decode and parse; as template text, the HTML parser
// passes over it, where in a script the script compiler would scan it too.
// The template is removed once read, so the document holds what it held
// before.
const engineTemplate = (packed) => `<template>${packed}</template>\n`;

// Runs in the page, as the script right after the template; its text is
// written into the page, so it must stand on its own.
function compileEngine() {
  const template = document.currentScript.previousElementSibling;
  template.remove();
  const text = template.content.textContent;
  // Decoded natively where the browser can; older browsers get a loop over the text.
  const packed = Uint8Array.fromBase64 ? Uint8Array.fromBase64(text) : Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const bytes = new Response(new Response(packed).body.pipeThrough(new DecompressionStream('deflate-raw'))).arrayBuffer();
  // Compiled at once: the browser compiles each function on its first call,
  // so this takes a millisecond, where a compile in the background answers
  // only tens of milliseconds later, after the first frame.
  return bytes.then((wasm) => new WebAssembly.Module(wasm));
}

// A failure is the page script's to show: it is not reported as unhandled
// while that script is still to come.
const engineStart = `'use strict';\nconst engineModule = (${compileEngine})();\nengineModule.catch(() => {});\n`;

// The libraries from npm that the page draws with, bundled into one script
// that declares the one name barcodeLibrary: Code128Auto, the Code 128
// encoder of JsBarcode alone, which picks the code sets that give the
// shortest symbol and hands back its modules, without the library's renderers.
export function bundleLibraries() {
  const entry = "export { default as Code128Auto } from 'jsbarcode/bin/barcodes/CODE128/CODE128_AUTO.js';";
  const { outputFiles } = buildSync({
    stdin: { contents: entry, resolveDir: dirname(fileURLToPath(import.meta.url)) },
    bundle: true,
    format: 'iife',
    globalName: 'barcodeLibrary',
    minify: true,
    charset: 'ascii',
    legalComments: 'none',
    write: false,
  });
  return outputFiles[0].text;
}

function pageScript(modules, worker, samplePlan, libraries) {
  const workerSource = `'use strict';\n${joinModules(worker, workerSet)}\n${workerStart}\n`;
  return `'use strict';\nconst workerSource = ${JSON.stringify(workerSource)};\n`
    + `const samplePlan = ${JSON.stringify(samplePlan)};\n${libraries.trim()}\n\n${joinModules(modules, pageSet)}`;
}

// The sample project's job and the plan the engine makes of it, which the
// page shows at start without running the engine.
export function planSample(wasm) {
  engine.init(wasm);
  const { job } = sampleProject();
  const { settings, stockMap } = engine.jobInput(job);
  const plan = engine.optimize(job.rows, settings, stockMap, job.priority);
  return { job, plan };
}

function count(text, part) {
  return text.split(part).length - 1;
}

// The host inserts its additions in front of the first "</head>" and "</body>".
function checkEndTags(html) {
  for (const tag of ['</head>', '</body>']) {
    const n = count(html, tag);
    if (n !== 1) fail(`the page must hold ${tag} exactly once, found ${n}`);
  }
  if (!/<\/head>\s*<body[\s>]/.test(html)) fail('</head> must be the real end of the head, right before <body>');
  if (!/<\/body>\s*<\/html>\s*$/.test(html)) fail('</body> must be the real end of the body, right before </html>');
}

function checkInline(css, script) {
  if (/<\/style/i.test(css)) fail('the style sheet holds "</style", which would end it early');
  if (/<\/script|<!--/i.test(script)) fail('the page script holds "</script" or "<!--", which would break it in HTML');
}

const external = (value) => !/^(data:|#)/i.test(value.trim());

function checkReferences(html, css) {
  const markup = html.replace(/<style>[\s\S]*?<\/style>|<script>[\s\S]*?<\/script>/g, '');
  const attr = /\s(src|href|srcset|action|formaction|poster|data)\s*=\s*("([^"]*)"|'([^']*)'|([^\s>]+))/gi;
  for (const m of markup.matchAll(attr)) {
    const value = m[3] ?? m[4] ?? m[5];
    if (external(value)) fail(`external reference left in the markup: ${m[1]}="${value}"`);
  }
  if (/@import/i.test(css)) fail('the style sheet imports another one (@import)');
  for (const m of css.matchAll(/url\(\s*(['"]?)([^'")]*)\1\s*\)/gi)) {
    if (external(m[2])) fail(`external reference left in the style sheet: url(${m[2]})`);
  }
}

// The page is written in ASCII alone: characters beyond it stand as character
// references in the markup and as \u escapes in the script. The browser then
// decodes and parses it as one-byte text, which took it about a tenth of the
// start with the texts of eleven languages in the script.
const beyondAscii = /[^\0-\x7f]/;

function asciiMarkup(html) {
  return html.replace(/[^\0-\x7f]/gu, (c) => `&#x${c.codePointAt(0).toString(16)};`);
}

// The escaped script must mean what the script meant: the same syntax tree,
// but for source positions and the raw spelling of literals. A tagged template
// would see that raw spelling.
function programTree(script) {
  const tree = parse(script, { ecmaVersion: 'latest', sourceType: 'script' });
  return JSON.stringify(tree, (key, value) => {
    if (value?.type === 'TaggedTemplateExpression' && beyondAscii.test(script.slice(value.start, value.end))) {
      fail('a tagged template holds characters beyond ASCII, which the page writes as escapes');
    }
    if (key === 'start' || key === 'end' || key === 'raw') return undefined;
    return typeof value === 'bigint' ? String(value) : value;
  });
}

function asciiScript(script) {
  const escaped = script.replace(/[^\0-\x7f]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
  if (escaped === script) return script;
  const original = programTree(script);
  let same = false;
  try {
    same = programTree(escaped) === original;
  } catch (e) {
    if (e instanceof AssemblyError) throw e;
  }
  if (!same) fail('the script changes meaning when written in ASCII: a character beyond it stands outside a literal or comment, or after a backslash');
  return escaped;
}

// sources: { html, css, logo (bytes), wasm (bytes), samplePlan, libraries (script text),
//            modules and worker: [{ name, text }] }
export function assemble(sources) {
  if (Buffer.from(sources.wasm).subarray(0, 4).toString('latin1') !== '\0asm') {
    fail('the engine file is not a WebAssembly module');
  }
  const script = asciiScript(pageScript(sources.modules, sources.worker, sources.samplePlan, sources.libraries));
  checkInline(sources.css, script);
  if (beyondAscii.test(sources.css)) fail('the style sheet holds a character beyond ASCII: write it as a CSS escape');
  let html = asciiMarkup(sources.html);
  const packed = deflateRawSync(sources.wasm, { level: 9 }).toString('base64');
  const engine = `${engineTemplate(packed)}<script>\n${engineStart}</script>`;
  html = replaceOnce(html, styleTag, `<style>\n${sources.css.trim()}\n</style>\n${engine}`);
  html = replaceOnce(html, logoRef, `src="data:image/png;base64,${Buffer.from(sources.logo).toString('base64')}"`);
  html = replaceOnce(html, scriptTag, `<script>\n${script}</script>`);
  checkEndTags(html);
  checkReferences(html, sources.css);
  return html;
}

function readSources(dir, wasmFile) {
  const text = (name) => readFileSync(join(dir, name), 'utf8');
  return {
    html: text('index.html'),
    css: text('style.css'),
    logo: readFileSync(join(dir, 'logo.png')),
    wasm: readFileSync(wasmFile),
    modules: moduleOrder.map((name) => ({ name, text: text(name) })),
    worker: workerOrder.map((name) => ({ name, text: text(name) })),
    libraries: bundleLibraries(),
  };
}

function options(argv) {
  const opts = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (argv[i] !== '--wasm' && argv[i] !== '--out') fail(`unknown argument ${argv[i]}`);
    opts[argv[i].slice(2)] = argv[i + 1];
  }
  if (!opts.wasm || !opts.out) fail('usage: assemble.mjs --wasm FILE --out FILE');
  return opts;
}

function main() {
  try {
    const opts = options(process.argv.slice(2));
    const sources = readSources(dirname(fileURLToPath(import.meta.url)), opts.wasm);
    const html = assemble({ ...sources, samplePlan: planSample(sources.wasm) });
    mkdirSync(dirname(opts.out), { recursive: true });
    writeFileSync(opts.out, html);
  } catch (e) {
    if (!(e instanceof AssemblyError) && e.code !== 'ENOENT') throw e;
    console.error(`assemble: ${e.message}`);
    process.exit(1);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) main();
