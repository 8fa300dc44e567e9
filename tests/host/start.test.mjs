// The host's start-up when the browser it finds will not start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { rm, writeFile } from 'node:fs/promises';
import { promisify } from 'node:util';
import { nativeHost, profile } from './host.mjs';

test('a browser that will not start: its error in the message, no fallback, exit code 0', async () => {
  const { root, browser, env } = await profile('qz-start-');
  try {
    await writeFile(browser, '', { mode: 0o644 });
    // Were the address handed on, it would go to the terminal.
    const ran = await promisify(execFile)(nativeHost(), [], {
      env: { ...env, PATH: '/nonexistent' },
      timeout: 60_000,
    });
    assert.equal(ran.stderr, `QZ CUTTING OPTIMIZATION\n${browser}: Permission denied\n`);
    assert.equal(ran.stdout, '');
  } finally {
    await rm(root, { recursive: true, force: true });
  }
});
