// The idle end, once end to end: the host runs on a clock sixty times too
// fast (libfaketime), so its 60 s ticks come every second.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startHost, request } from './host.mjs';

function faketime() {
  for (const dir of readdirSync('/usr/lib')) {
    const lib = join('/usr/lib', dir, 'faketime', 'libfaketimeMT.so.1');
    if (existsSync(lib)) return lib;
  }
  throw new Error('libfaketime is not installed');
}

const fast = { LD_PRELOAD: faketime(), FAKETIME: '+0 x60' };
const alive = (h) => h.child.exitCode === null && h.child.signalCode === null;

test('only accepted requests under the prefix keep the host; then it ends with 0', async () => {
  const ignored = await startHost({ env: fast });
  const kept = await startHost({ env: fast });
  try {
    assert.notEqual(kept.port, ignored.port);
    assert.notEqual(kept.prefix, ignored.prefix);
    // 24 s here are 1440 s to the hosts: past 900 without renewal.
    for (let i = 0; i < 12; i++) {
      if (alive(ignored)) {
        await request(ignored.port, { target: ignored.prefix + 'status', host: 'localhost:' + ignored.port }).catch(() => {});
        await request(ignored.port, { target: '/favicon.ico', host: ignored.address }).catch(() => {});
      }
      const a = await request(kept.port, { target: kept.prefix + 'status', host: kept.address });
      assert.equal(a.status, 204);
      await sleep(2000);
    }
    assert.deepEqual(await ignored.exited, { code: 0, signal: null });
    assert.ok(alive(kept), 'renewed every 120 s, the host stays');
    assert.deepEqual(await kept.exited, { code: 0, signal: null });
  } finally {
    await ignored.stop();
    await kept.stop();
  }
});
