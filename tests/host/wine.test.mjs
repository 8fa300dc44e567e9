// The Windows program itself, run under Wine in a fresh prefix, serving the
// page to this test as it would to the browser it starts.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdir, readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { address, build, request, waitFile } from './host.mjs';

const run = promisify(execFile);
const prefixDir = join(build(), 'tests', 'wine-prefix');
const env = {
  ...process.env,
  WINEPREFIX: prefixDir,
  WINEDEBUG: '-all',
  WINEDLLOVERRIDES: 'mscoree,mshtml=',
  DISPLAY: '',
};
const edgeDir = join(prefixDir, 'drive_c', 'Program Files', 'Microsoft', 'Edge', 'Application');

let child, exited, host;
before(async () => {
  await rm(prefixDir, { recursive: true, force: true });
  await mkdir(prefixDir, { recursive: true });
  await run('wineboot', ['-i'], { env, timeout: 180_000 });
  await mkdir(edgeDir, { recursive: true });
  await run('x86_64-w64-mingw32-g++-posix', [
    '-O1', '-static', '-o', join(edgeDir, 'msedge.exe'),
    new URL('./standin.cpp', import.meta.url).pathname, '-lshell32',
  ]);
  const exe = join(build(), 'windows', 'QZ Cutting Optimization.exe');
  child = spawn('wine', [exe], { env, stdio: ['ignore', 'ignore', 'ignore'] });
  exited = new Promise((resolve) => child.on('exit', resolve));
  const args = (await waitFile(join(edgeDir, 'args.txt'), 'the browser start')).split('\n');
  host = { ...address(args[0].replace(/^--app=/, '')), args: args.filter(Boolean) };
});

after(async () => {
  child?.kill('SIGKILL');
  await exited;
  await run('wineserver', ['-k'], { env }).catch(() => {});
});

test('starts the browser found below ProgramFiles in app mode', () => {
  assert.match(host.url, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{48}\/$/);
  assert.deepEqual(host.args, ['--app=' + host.url, '--no-first-run']);
});

test('serves the page, the icon and the Host check', async () => {
  const get = (target, h = host.address) => request(host.port, { target, host: h });
  const root = await get(host.prefix);
  assert.equal(root.status, 303);
  assert.equal(root.headers.location, host.prefix + 'app');

  const app = await get(host.prefix + 'app');
  assert.equal(app.status, 200);
  const page = app.body.toString('utf8');
  assert.equal(page.split("<script>setInterval(async()=>{try{let r=await fetch('status'").length, 2);
  assert.match(page, /<link rel="icon" type="image\/x-icon" href="data:image\/x-icon;base64,[^"]+"><\/head>/);

  const icon = await readFile(new URL('../../assets/qz.ico', import.meta.url));
  const favicon = await get('/favicon.ico', 'anything');
  assert.equal(favicon.status, 200);
  assert.deepEqual(favicon.body, icon);

  const wrong = await get(host.prefix + 'status', 'localhost:' + host.port);
  assert.equal(wrong.status, 403);
  assert.equal(wrong.body.toString(), 'Invalid host\n');
  assert.equal((await get(host.prefix + 'status')).status, 204);
});
