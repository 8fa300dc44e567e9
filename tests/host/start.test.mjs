// The host's start-up: the address line it always prints, the opener it
// hands the address to and reaps, and a browser that will not start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { address, nativeHost, profile, request, until, waitFile } from './host.mjs';

const line = /^QZ Cutting Optimization: (http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{48}\/)\n$/;

// The processes the host started that have not been reaped yet.
async function children(pid) {
  const tasks = await readdir(`/proc/${pid}/task`);
  const lists = await Promise.all(tasks.map((t) => readFile(`/proc/${pid}/task/${t}/children`, 'utf8')));
  return lists.join(' ').split(' ').filter(Boolean);
}

// A stand-in program that records its arguments, then ends with code.
const standin = (file, ran, code) =>
  writeFile(file, `#!/bin/sh\nprintf '%s\\n' "$@" > "${ran}"\nexit ${code}\n`, { mode: 0o755 });

test('the address is printed once, whatever the opener does, and the host serves on', async () => {
  const cases = [
    { what: 'no opener', stderr: 'xdg-open: No such file or directory; open the address above in a browser\n' },
    { what: 'an opener that fails', opener: 3, stderr: 'xdg-open: exit status 3; open the address above in a browser\n' },
    { what: 'an opener that succeeds', opener: 0, stderr: '' },
    { what: 'a browser that fails', browser: 1, stderr: (b) => `${b}: exit status 1; open the address above in a browser\n` },
    { what: 'a browser that succeeds', browser: 0, stderr: '' },
  ];
  for (const c of cases) {
    const { root, browser, env } = await profile('qz-opener-');
    const bin = join(root, 'bin');
    const ran = join(root, 'ran');
    await mkdir(bin);
    if (c.opener !== undefined) await standin(join(bin, 'xdg-open'), ran, c.opener);
    if (c.browser !== undefined) await standin(browser, ran, c.browser);
    const host = spawn(nativeHost(), [], { env: { ...env, PATH: bin }, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    host.stdout.on('data', (d) => (stdout += d));
    host.stderr.on('data', (d) => (stderr += d));
    try {
      await until(() => stdout.includes('\n'), `${c.what}: no address line`);
      const url = stdout.match(line)?.[1];
      assert.ok(url, `${c.what}: ${stdout}`);
      const started = c.opener !== undefined || c.browser !== undefined;
      if (started) await waitFile(ran);
      await until(async () => (await children(host.pid)).length === 0, `${c.what}: the opener is never reaped`);
      if (started) {
        const args = (await readFile(ran, 'utf8')).split('\n').filter(Boolean);
        assert.deepEqual(args, c.opener !== undefined ? [url] : ['--app=' + url, '--no-first-run'], c.what);
      }
      const want = typeof c.stderr === 'function' ? c.stderr(browser) : c.stderr;
      await until(() => stderr.length >= want.length, `${c.what}: ${stderr}`);
      assert.equal(stderr, want, c.what);

      const a = address(url);
      assert.equal((await request(a.port, { target: a.prefix + 'status', host: a.address })).status, 204, c.what);
      assert.equal(stdout, `QZ Cutting Optimization: ${url}\n`, `${c.what}: printed once`);
    } finally {
      host.kill('SIGKILL');
      await rm(root, { recursive: true, force: true });
    }
  }
});

test('a browser that will not start: its error in the message, no fallback, exit code 0', async () => {
  const { root, browser, env } = await profile('qz-start-');
  try {
    await writeFile(browser, '', { mode: 0o644 });
    // Were the address handed on, the opener would be looked for on PATH.
    const ran = await promisify(execFile)(nativeHost(), [], {
      env: { ...env, PATH: '/nonexistent' },
      timeout: 60_000,
    });
    assert.equal(ran.stderr, `QZ CUTTING OPTIMIZATION\n${browser}: Permission denied\n`);
    assert.match(ran.stdout, line);
  } finally {
    await rm(root, { recursive: true, force: true });
  }
});
