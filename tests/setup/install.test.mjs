// The native setup program, black box: a temporary LOCALAPPDATA below a
// folder with non-ASCII letters, and a stand-in powershell.exe first on PATH
// that records how it was started.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { chmod, copyFile, mkdir, mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  appName, args, finish, icon, installScript, nativeHost, nativeSetup, removalScript, text,
} from './setup.mjs';

// The modes checked are those the program asks for, as the usual umask leaves them.
process.umask(0o022);
const exe = appName + '.exe';
const notFound = `${text.incomplete}powershell.exe was not found on the search path\n`;

let hostBytes, iconBytes, setupBytes;
before(async () => {
  [hostBytes, iconBytes, setupBytes] = await Promise.all(
    [nativeHost(), icon, nativeSetup()].map((f) => readFile(f)),
  );
});
const roots = [];
after(() => Promise.all(roots.map((r) => rm(r, { recursive: true, force: true }))));

// A fresh place for one run: LOCALAPPDATA (not there yet) with the folder
// the program must install to, a working folder, and the stand-in, which
// records its start in runs/N and then does what the shell text `act` says.
async function place(act = '') {
  const root = await mkdtemp(join(tmpdir(), 'qz-setup-'));
  roots.push(root);
  const local = join(root, 'Şükrü', 'AppData', 'Local');
  const p = { root, local, dir: join(local, appName), work: join(root, 'work'), runs: join(root, 'runs') };
  const bin = join(root, 'bin');
  await Promise.all([bin, p.work, p.runs].map((d) => mkdir(d)));
  await standin(join(bin, 'powershell.exe'), p.runs, act);
  p.env = { LOCALAPPDATA: local, PATH: `${bin}:/usr/bin:/bin` };
  return p;
}

function standin(file, runs, act) {
  const script = `#!/bin/sh
r="${runs}/$(ls "${runs}" | wc -l)"
mkdir "$r" && printf '%s\\0' "$@" > "$r/args" && printf '%s' "$QZ_INSTALL_DIR" > "$r/dir" && pwd > "$r/cwd"
${act}
`;
  return writeFile(file, script, { mode: 0o755 });
}

// How each run of the stand-in was started, in order.
async function runs(p) {
  const all = [];
  for (let i = 0; ; i++) {
    const read = (name) => readFile(join(p.runs, String(i), name), 'utf8');
    try {
      const argv = (await read('args')).split('\0').slice(0, -1);
      all.push({ args: argv, dir: await read('dir'), cwd: (await read('cwd')).trim() });
    } catch {
      return all;
    }
  }
}

// Runs setup from the working folder; resolves with the one message it showed.
async function setup(p, argv = [], { env = {}, program = nativeSetup() } = {}) {
  const ran = await finish(program, argv, { env: { ...p.env, ...env }, cwd: p.work });
  assert.equal(ran.code, 0);
  assert.equal(ran.stdout, '');
  const caption = 'QZ CUTTING OPTIMIZATION\n';
  assert.ok(ran.stderr.startsWith(caption) && ran.stderr.endsWith('\n'), ran.stderr);
  return ran.stderr.slice(caption.length, -1);
}

const exists = (f) => stat(f).then(() => true, () => false);
const names = async (d) => ((await exists(d)) ? (await readdir(d)).sort() : []);
const mode = async (f) => (await stat(f)).mode & 0o777;

// The three files, byte for byte and with their modes, in a folder of 0755.
async function installed(p) {
  assert.deepEqual(await names(p.dir), [exe, 'Uninstall.exe', 'qz.ico']);
  const files = [[exe, hostBytes, 0o755], ['qz.ico', iconBytes, 0o644], ['Uninstall.exe', setupBytes, 0o755]];
  for (const [name, bytes, m] of files) {
    assert.ok((await readFile(join(p.dir, name))).equals(bytes), name);
    assert.equal(await mode(join(p.dir, name)), m, name);
  }
  assert.equal(await mode(p.dir), 0o755);
}

test('the scripts are the fixed texts', () => {
  assert.equal(installScript.length, 1162);
  assert.equal(removalScript.length, 464);
});

test('install writes the files and runs the install script; again the same; uninstall keeps Uninstall.exe', async () => {
  const p = await place();
  const started = (script) => ({ args: args(script), dir: p.dir, cwd: p.work });
  assert.equal(await setup(p), text.installed);
  await installed(p);
  assert.deepEqual(await runs(p), [started(installScript)]);

  // Longer files already there are truncated, not overwritten in part.
  const junk = Buffer.alloc(setupBytes.length + 100, 1);
  for (const name of ['qz.ico', 'Uninstall.exe']) await writeFile(join(p.dir, name), junk);
  assert.equal(await setup(p), text.installed);
  await installed(p);

  assert.equal(await setup(p, ['/uninstall']), text.removed);
  assert.deepEqual(await runs(p), [started(installScript), started(installScript), started(removalScript)]);
  assert.ok(await exists(join(p.dir, 'Uninstall.exe')));
});

test('only "/uninstall", exactly and first, uninstalls', async () => {
  const cases = [
    [[], installScript],
    [['/Uninstall'], installScript],
    [['uninstall'], installScript],
    [['/uninstall '], installScript],
    [['/uninstall extra'], installScript],
    [['x', '/uninstall'], installScript],
    [['/uninstall'], removalScript],
    [['/uninstall', 'extra'], removalScript],
  ];
  for (const [argv, script] of cases) {
    const p = await place();
    const shown = await setup(p, argv);
    assert.equal(shown, script === installScript ? text.installed : text.removed, argv.join('|'));
    assert.deepEqual((await runs(p)).map((r) => r.args), [args(script)], argv.join('|'));
  }
});

test('uninstall with nothing installed, without PowerShell or with a failing script still says removed', async () => {
  const cases = [
    { ran: 1 },
    { act: 'echo out; echo err >&2; exit 5', ran: 1 },
    { env: { PATH: '/usr/bin:/bin' }, ran: 0 },
  ];
  for (const c of cases) {
    const p = await place(c.act);
    assert.equal(await setup(p, ['/uninstall'], { env: c.env }), text.removed);
    assert.equal((await runs(p)).length, c.ran);
    assert.equal(await exists(p.local), false);
  }
});

test('each failure shows its message and leaves what it leaves', async () => {
  const big = 'x'.repeat(300_000);
  const all = [exe, 'Uninstall.exe', 'qz.ico'];
  const cases = [
    { name: 'LOCALAPPDATA of spaces', env: { LOCALAPPDATA: '  \t ' }, message: () => text.noFolder, left: [] },
    { name: 'LOCALAPPDATA empty', env: { LOCALAPPDATA: '' }, message: () => text.noFolder, left: [] },
    {
      name: 'the folder cannot be created',
      arrange: async (p) => {
        await mkdir(join(p.root, 'Şükrü'));
        await writeFile(join(p.root, 'Şükrü', 'AppData'), '');
      },
      message: (p) => `${join(p.root, 'Şükrü', 'AppData')}: Not a directory`,
      left: [],
    },
    {
      name: 'the icon cannot be written',
      arrange: (p) => mkdir(join(p.dir, 'qz.ico'), { recursive: true }),
      message: (p) => `${join(p.dir, 'qz.ico')}: Is a directory`,
      left: [exe, 'qz.ico'],
    },
    {
      name: 'Uninstall.exe cannot be written',
      arrange: (p) => mkdir(join(p.dir, 'Uninstall.exe'), { recursive: true }),
      message: (p) => `${join(p.dir, 'Uninstall.exe')}: Is a directory`,
      left: all,
    },
    { name: 'no powershell.exe on PATH', env: { PATH: '/usr/bin:/bin' }, message: () => notFound, files: true },
    {
      name: 'a failing script, its two streams in the order written',
      act: 'echo one; echo two >&2; echo three; exit 3',
      message: () => `${text.incomplete}exit status 3\none\ntwo\nthree\n`,
      files: true,
      ran: 1,
    },
    {
      name: 'a script that writes more than a pipe holds, then fails',
      act: `head -c ${big.length} /dev/zero | tr '\\0' x; echo; echo end >&2; exit 1`,
      message: () => `${text.incomplete}exit status 1\n${big}\nend\n`,
      files: true,
      ran: 1,
    },
    {
      name: 'a script killed by a signal',
      act: 'echo dying; kill -KILL $$',
      message: () => `${text.incomplete}signal: Killed\ndying\n`,
      files: true,
      ran: 1,
    },
  ];
  for (const c of cases) {
    const p = await place(c.act);
    await c.arrange?.(p);
    assert.equal(await setup(p, [], { env: c.env }), c.message(p), c.name);
    if (c.files) await installed(p);
    else assert.deepEqual(await names(p.dir), c.left, c.name);
    assert.equal((await runs(p)).length, c.ran ?? 0, c.name);
    assert.deepEqual(await names(p.work), [], c.name);
  }
});

test('installing while the installed host runs stops at the host program', async () => {
  const p = await place();
  const program = join(p.dir, exe);
  await mkdir(p.dir, { recursive: true });
  await copyFile(nativeHost(), program);
  await chmod(program, 0o755);
  // A browser that starts and ends keeps the host serving.
  const edge = join(p.local, 'Microsoft', 'Edge', 'Application');
  await mkdir(edge, { recursive: true });
  await writeFile(join(edge, 'msedge.exe'), '#!/bin/sh\n', { mode: 0o755 });
  const host = spawn(program, [], { env: { ...p.env, ProgramFiles: '', 'ProgramFiles(x86)': '' }, stdio: 'ignore' });
  const exited = once(host, 'exit');
  try {
    await once(host, 'spawn');
    assert.equal(await setup(p), `${text.closeFirst}${program}: Text file busy`);
    assert.equal(host.exitCode, null);
    assert.deepEqual(await names(p.dir), [exe]);
    assert.deepEqual(await runs(p), []);
  } finally {
    host.kill('SIGKILL');
    await exited;
  }
});

test('powershell.exe is looked for only in the absolute folders of PATH', async () => {
  const p = await place();
  // Beside the program, in the working folder and below it: all reachable
  // through relative entries of PATH, none of them through an absolute one.
  const downloads = join(p.root, 'downloads');
  await mkdir(downloads);
  await mkdir(join(p.work, 'bin'));
  await copyFile(nativeSetup(), join(downloads, 'setup'));
  await chmod(join(downloads, 'setup'), 0o755);
  for (const d of [downloads, p.work, join(p.work, 'bin')]) await standin(join(d, 'powershell.exe'), p.runs, '');
  const path = `:.:bin:${downloads}/../nowhere:/usr/bin:/bin`;
  assert.equal(await setup(p, [], { program: join(downloads, 'setup'), env: { PATH: path } }), notFound);
  assert.deepEqual(await runs(p), []);
});
