// The host's start-up when the browser it finds will not start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { nativeHost } from './host.mjs';

test('a browser that will not start: its error in the message, no fallback, exit code 0', async () => {
  const root = await mkdtemp(join(tmpdir(), 'qz-start-'));
  try {
    const exe = join(root, 'Microsoft', 'Edge', 'Application', 'msedge.exe');
    await mkdir(join(exe, '..'), { recursive: true });
    await writeFile(exe, '', { mode: 0o644 });
    // Were the address handed on, it would go to the terminal.
    const ran = await promisify(execFile)(nativeHost(), [], {
      env: {
        ...process.env,
        LOCALAPPDATA: root,
        ProgramFiles: '',
        'ProgramFiles(x86)': '',
        PATH: '/nonexistent',
      },
      timeout: 60_000,
    });
    assert.equal(ran.stderr, `QZ CUTTING OPTIMIZATION\n${exe}: Permission denied\n`);
    assert.equal(ran.stdout, '');
  } finally {
    await rm(root, { recursive: true, force: true });
  }
});
