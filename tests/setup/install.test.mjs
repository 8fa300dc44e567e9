// The native setup program, black box: a temporary LOCALAPPDATA below a
// folder with non-ASCII letters, and a stand-in powershell.exe first on PATH
// that records how it was started.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { chmod, copyFile, mkdir, mkdtemp, readdir, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  appName, args, finish, icon, installScript, nativeHost, nativeSetup, removalScript, text,
} from './setup.mjs';

// The modes below are those the program asks for, as the usual umask leaves them.
process.umask(0o022);

let hostBytes, iconBytes, setupBytes;
before(async () => {
  [hostBytes, iconBytes, setupBytes] = await Promise.all(
    [nativeHost(), icon, nativeSetup()].map((f) => readFile(f)));
});

// A fresh place for one run: LOCALAPPDATA (not there yet), the folder the
// program must install to, a working folder and the stand-in. The stand-in
// does what `act` says (shell) after recording its start in runs/N.
async function place(act = '') {
  const root = await mkdtemp(join(tmpdir(), 'qz-setup-'));
  const local = join(root, 'Şükrü', 'AppData', 'Local');
  const p = {
    root, local, dir: join(local, appName), bin: join(root, 'bin'), work: join(root, 'work'),
    runs: join(root, 'runs'),
  };
  await Promise.all([p.bin, p.work, p.runs].map((d) => mkdir(d)));
  await standin(join(p.bin, 'powershell.exe'), p.runs, act);
  p.env = { LOCALAPPDATA: local, PATH: `${p.bin}:/usr/bin:/bin` };
  return p;
}

async function standin(file, runs, act) {
  await writeFile(file, `#!/bin/sh
r="${runs}/$(ls "${runs}" | wc -l)"
mkdir "$r" && printf '%s\\0' "$@" > "$r/args" && printf '%s' "$QZ_INSTALL_DIR" > "$r/dir" && pwd > "$r/cwd"
${act}
`, { mode: 0o755 });
}

// How each run of the stand-in was started, in order.
async function runs(p) {
  const all = [];
  for (let i = 0; ; i++) {
    const r = join(p.runs, String(i));
    try {
      const argv = (await readFile(join(r, 'args'), 'utf8')).split('\0').slice(0, -1);
      all.push({ args: argv, dir: await readFile(join(r, 'dir'), 'utf8'), cwd: (await readFile(join(r, 'cwd'), 'utf8')).trim() });
    } catch {
      return all;
    }
  }
}

// Runs setup; resolves with the one message it showed.
async function setup(p, argv = [], { env = {}, program = nativeSetup() } = {}) {
  const ran = await finish(program, argv, { env: { ...p.env, ...env }, cwd: p.work });
  assert.equal(ran.code, 0);
  assert.equal(ran.stdout, '');
  const caption = 'QZ CUTTING OPTIMIZATION\n';
  assert.ok(ran.stderr.startsWith(caption) && ran.stderr.endsWith('\n'), ran.stderr);
  return ran.stderr.slice(caption.length, -1);
}

const exists = (f) => stat(f).then(() => true, () => false);
const names = async (d) => (await exists(d) ? (await readdir(d)).sort() : []);
const mode = async (f) => (await stat(f)).mode & 0o777;

async function installed(p) {
  assert.deepEqual(await names(p.dir), [appName + '.exe', 'Uninstall.exe', 'qz.ico']);
  const files = [[appName + '.exe', hostBytes, 0o755], ['qz.ico', iconBytes, 0o644], ['Uninstall.exe', setupBytes, 0o755]];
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

test('install writes the three files and runs the install script; again gives the same; uninstall leaves Uninstall.exe', async () => {
  const p = await place();
  const run = { dir: p.dir, cwd: p.work };
  assert.equal(await setup(p), text.installed);
  await installed(p);
  assert.deepEqual(await runs(p), [{ args: args(installScript), ...run }]);

  // Longer files already there are truncated, not overwritten in part.
  for (const name of ['qz.ico', 'Uninstall.exe']) await writeFile(join(p.dir, name), Buffer.alloc(setupBytes.length + 100, 1));
  assert.equal(await setup(p), text.installed);
  await installed(p);

  assert.equal(await setup(p, ['/uninstall']), text.removed);
  assert.deepEqual(await runs(p), [1, 2].map(() => ({ args: args(installScript), ...run })).concat({ args: args(removalScript), ...run }));
  assert.ok(await exists(join(p.dir, 'Uninstall.exe')));
  await rm(p.root, { recursive: true });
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
    await rm(p.root, { recursive: true });
  }
});

test('uninstall with nothing installed, without PowerShell or with a failing script still says it is removed', async () => {
  for (const [act, path] of [['', null], ['echo out; echo err >&2; exit 5', null], ['', '/usr/bin:/bin']]) {
    const p = await place(act);
    assert.equal(await setup(p, ['/uninstall'], { env: path ? { PATH: path } : {} }), text.removed);
    assert.equal((await runs(p)).length, path ? 0 : 1);
    assert.equal(await exists(p.local), false);
    await rm(p.root, { recursive: true });
  }
});

test('each failure shows its message and leaves what the table says', async () => {
  const big = 'x'.repeat(300_000);
  const cases = [
    {
      name: 'LOCALAPPDATA of spaces', env: { LOCALAPPDATA: '  \t ' },
      message: () => text.noFolder, left: [], ran: 0, nothingWritten: true,
    },
    {
      name: 'LOCALAPPDATA empty', env: { LOCALAPPDATA: '' },
      message: () => text.noFolder, left: [], ran: 0, nothingWritten: true,
    },
    {
      name: 'folder cannot be created',
      arrange: (p) => mkdir(join(p.root, 'Şükrü')).then(() => writeFile(join(p.root, 'Şükrü', 'AppData'), '')),
      message: (p) => `${join(p.root, 'Şükrü', 'AppData')}: Not a directory`, left: [], ran: 0,
    },
    {
      name: 'icon cannot be written', arrange: (p) => mkdir(join(p.dir, 'qz.ico'), { recursive: true }),
      message: (p) => `${join(p.dir, 'qz.ico')}: Is a directory`, left: [appName + '.exe', 'qz.ico'], ran: 0,
    },
    {
      name: 'Uninstall.exe cannot be written', arrange: (p) => mkdir(join(p.dir, 'Uninstall.exe'), { recursive: true }),
      message: (p) => `${join(p.dir, 'Uninstall.exe')}: Is a directory`, left: [appName + '.exe', 'Uninstall.exe', 'qz.ico'], ran: 0,
    },
    {
      name: 'no powershell.exe on PATH', env: { PATH: '/usr/bin:/bin' },
      message: () => `${text.incomplete}powershell.exe was not found on the search path\n`, left: 3, ran: 0,
    },
    {
      name: 'a failing script, its two streams in the order written',
      act: 'echo one; echo two >&2; echo three; exit 3',
      message: () => `${text.incomplete}exit status 3\none\ntwo\nthree\n`, left: 3, ran: 1,
    },
    {
      name: 'a script that writes more than a pipe holds before it fails',
      act: `head -c ${big.length} /dev/zero | tr '\\0' x; echo; echo end >&2; exit 1`,
      message: () => `${text.incomplete}exit status 1\n${big}\nend\n`, left: 3, ran: 1,
    },
    {
      name: 'a script killed by a signal', act: 'echo dying; kill -KILL $$',
      message: () => `${text.incomplete}signal: Killed\ndying\n`, left: 3, ran: 1,
    },
  ];
  for (const c of cases) {
    const p = await place(c.act);
    await c.arrange?.(p);
    const shown = await setup(p, [], { env: c.env });
    assert.equal(shown, c.message(p), c.name);
    if (c.left === 3) await installed(p);
    else for (const name of c.left) assert.ok(await exists(join(p.dir, name)), `${c.name}: ${name}`);
    if (Array.isArray(c.left) && c.left.length === 0) assert.equal(await exists(p.dir), false, c.name);
    assert.equal((await runs(p)).length, c.ran, c.name);
    if (c.nothingWritten) assert.deepEqual(await names(p.work), [], c.name);
    await rm(p.root, { recursive: true, force: true });
  }
});

test('installing while the installed host runs stops at the host program', async () => {
  const p = await place();
  await mkdir(p.dir, { recursive: true });
  await copyFile(nativeHost(), join(p.dir, appName + '.exe'));
  await chmod(join(p.dir, appName + '.exe'), 0o755);
  // A browser that starts and ends keeps the host serving.
  const edge = join(p.local, 'Microsoft', 'Edge', 'Application');
  await mkdir(edge, { recursive: true });
  await writeFile(join(edge, 'msedge.exe'), '#!/bin/sh\n', { mode: 0o755 });
  const host = spawn(join(p.dir, appName + '.exe'), [], {
    env: { ...p.env, ProgramFiles: '', 'ProgramFiles(x86)': '' }, stdio: 'ignore',
  });
  try {
    await once(host, 'spawn');
    const shown = await setup(p);
    assert.equal(shown, `${text.closeFirst}${join(p.dir, appName + '.exe')}: Text file busy`);
    assert.equal(host.exitCode, null);
    assert.deepEqual(await names(p.dir), [appName + '.exe']);
    assert.deepEqual(await runs(p), []);
  } finally {
    host.kill('SIGKILL');
    await once(host, 'exit').catch(() => {});
    await rm(p.root, { recursive: true, force: true });
  }
});

test('powershell.exe is looked for only in the absolute folders of PATH', async () => {
  const p = await place();
  // Beside the program, in the working folder and below it, never on PATH as absolute folders.
  const own = join(p.root, 'downloads');
  await mkdir(own);
  await copyFile(nativeSetup(), join(own, 'setup'));
  await chmod(join(own, 'setup'), 0o755);
  await mkdir(join(p.work, 'bin'));
  for (const d of [own, p.work, join(p.work, 'bin')]) await standin(join(d, 'powershell.exe'), p.runs, '');
  const shown = await setup(p, [], { program: join(own, 'setup'), env: { PATH: `:.:bin:${own}/../nowhere:/usr/bin:/bin` } });
  assert.equal(shown, `${text.incomplete}powershell.exe was not found on the search path\n`);
  assert.deepEqual(await runs(p), []);
  await rm(p.root, { recursive: true });
});
