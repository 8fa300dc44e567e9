// setup.exe itself under Wine, in a fresh prefix whose user has a
// LOCALAPPDATA with non-ASCII letters, on an Xvfb display where its message
// boxes show, with a stand-in powershell.exe first on Wine's PATH.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { access, mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import {
  appName, args, build, icon, installScript, removalScript, windowsHost, windowsSetup,
} from './setup.mjs';

const run = promisify(execFile);
const caption = 'QZ CUTTING OPTIMIZATION';
const prefixDir = join(build(), 'tests', 'wine-setup-prefix');
const screenshot = join(build(), 'tests', 'setup-msgbox.png');
// Wine sees the whole file system as drive Z:.
const windows = (path) => 'Z:' + path.replaceAll('/', '\\');

let root, local, dir, ps, work, xvfb, env;
before(async () => {
  root = await mkdtemp(join(tmpdir(), 'qz-setup-wine-'));
  local = join(root, 'Şükrü', 'AppData', 'Local');
  dir = join(local, appName);
  ps = join(root, 'ps');
  work = join(root, 'work');
  await Promise.all([mkdir(ps), mkdir(work)]);
  const source = (file) => new URL(file, import.meta.url).pathname;
  const mingw = (...a) => run('x86_64-w64-mingw32-g++-posix', ['-std=c++20', '-O1', '-static', ...a]);
  await Promise.all([
    mingw('-municode', '-o', join(ps, 'powershell.exe'), source('./powershell.cpp')),
    mingw('-DUNICODE', '-D_UNICODE', '-D_WIN32_WINNT=0x0A00', '-I', source('../../shared'),
      '-o', join(root, 'runcheck.exe'), source('./runcheck.cpp'), source('../../shared/win32.cpp'),
      source('../../shared/path.cpp'), '-lbcrypt', '-lshell32'),
  ]);

  xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const [display] = await once(xvfb.stdio[3], 'data');
  env = {
    ...process.env,
    WINEPREFIX: prefixDir,
    WINEDEBUG: '-all',
    WINEDLLOVERRIDES: 'mscoree,mshtml=',
    LC_ALL: 'C.UTF-8',
    DISPLAY: ':' + display.toString().trim(),
    // Put in front of Wine's PATH.
    WINEPATH: windows(ps),
  };
  await rm(prefixDir, { recursive: true, force: true });
  await mkdir(prefixDir, { recursive: true });
  await wine(['wineboot', '-i'], { DISPLAY: '' });
  // Wine sets LOCALAPPDATA from the user's volatile environment, which lives
  // only as long as the server: one server, kept for the whole test, once
  // the one of wineboot has gone.
  await wine(['wineserver', '-w']);
  await wine(['wineserver', '-p']);
  const reg = (key, value, data) => wine(['wine', 'reg', 'add', key, '/v', value, '/d', data, '/f']);
  await reg('HKCU\\Volatile Environment', 'LOCALAPPDATA', windows(local));
  // Without a window manager Wine draws the caption itself only when told to.
  await reg('HKCU\\Software\\Wine\\X11 Driver', 'Decorated', 'N');
  // Wine's own powershell.exe is on PATH too, behind the stand-in.
  await access(join(prefixDir, 'drive_c', 'windows', 'system32', 'WindowsPowerShell', 'v1.0', 'powershell.exe'));
});

after(async () => {
  await wine(['wineserver', '-k']).catch(() => {});
  xvfb?.kill();
  await rm(root, { recursive: true, force: true });
});

// Runs a Wine command to its end. Its output goes nowhere: the services and
// the server that Wine leaves running would hold a pipe open for good.
async function wine([program, ...argv], more = {}) {
  const child = spawn(program, argv, { env: { ...env, ...more }, stdio: 'ignore', timeout: 180_000 });
  const [code] = await once(child, 'exit');
  assert.equal(code, 0, `${program} ${argv.join(' ')}`);
}

const xdotool = (...a) => run('xdotool', a, { env }).then((r) => r.stdout.trim(), () => '');

// Runs program under Wine until its message box shows; `seen` gets the box's
// window before it is dismissed with Return. Resolves with the exit code.
async function withBox(program, argv, seen = async () => {}) {
  const child = spawn('wine', [program, ...argv], { env, cwd: work, stdio: 'ignore' });
  const exited = once(child, 'exit');
  try {
    let box = '';
    for (let i = 0; i < 600 && !box && child.exitCode === null; i++) {
      box = await xdotool('search', '--onlyvisible', '--name', `^${caption}$`);
      if (!box) await sleep(100);
    }
    assert.ok(box, 'no message box appeared');
    await seen(box);
    await xdotool('windowfocus', '--sync', box);
    await xdotool('key', 'Return');
    const [code] = await exited;
    return code;
  } finally {
    child.kill('SIGKILL');
  }
}

// What the stand-in recorded: its arguments, QZ_INSTALL_DIR, working folder
// and how its window was to be shown.
async function recorded() {
  const fields = (await readFile(join(ps, 'run.txt'), 'utf8')).split('\0').slice(0, -1);
  await rm(join(ps, 'run.txt'));
  const [dir, cwd, show] = fields.slice(-3);
  return { args: fields.slice(0, -3), dir, cwd, show };
}

test('installs for a user with non-ASCII letters in LOCALAPPDATA, then Uninstall.exe /uninstall runs the removal script', async () => {
  const code = await withBox(windowsSetup(), [], async () => {
    // A box just mapped may not be painted yet.
    await sleep(1000);
    await run('sh', ['-c', `xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "${screenshot}"`], { env });
  });
  assert.equal(code, 0);

  const same = async (name, file) =>
    assert.ok((await readFile(join(dir, name))).equals(await readFile(file)), name);
  await same(appName + '.exe', windowsHost());
  await same('qz.ico', icon);
  await same('Uninstall.exe', windowsSetup());
  // The stand-in's C runtime splits its command line back into exactly these.
  const SW_HIDE = '0';
  const place = { dir: windows(dir), cwd: windows(work), show: SW_HIDE };
  assert.deepEqual(await recorded(), { args: args(installScript), ...place });

  assert.equal(await withBox(join(dir, 'Uninstall.exe'), ['/uninstall']), 0);
  assert.deepEqual(await recorded(), { args: args(removalScript), ...place });
});

test('the platform layer under Wine quotes every argument and collects both streams in order', async () => {
  await wine(['wine', join(root, 'runcheck.exe'), windows(join(root, 'check.txt'))], { STANDIN_FAIL: '1' });
  const [error, output] = (await readFile(join(root, 'check.txt'), 'utf8')).split('\0');
  assert.equal(error, 'exit status 3');
  assert.equal(output, `one\ntwo\n${'x'.repeat(300_000)}\nend\n`);
  const { args: argv } = await recorded();
  assert.deepEqual(argv, ['', 'a b', 'c\\"d', 'e\\', 'Şükrü \\\\"x\\\\', 'tab\there']);
});
