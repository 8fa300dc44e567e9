// Every wait of the host is bounded, and no client holds up another: slow
// bodies, clients that never read, unknown transfer codings and a thousand
// open connections, each against a host of its own.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { once } from 'node:events';
import { setTimeout as sleep } from 'node:timers/promises';
import { startHost, request, parse, until, threads, descriptors } from './host.mjs';

async function connect(port) {
  const socket = net.connect(port, '127.0.0.1');
  socket.on('error', () => {});
  await once(socket, 'connect');
  return socket;
}

// Everything a connection receives until the host closes it. A close with
// bytes of ours still unread arrives as a reset, which is a close all the
// same: events.once would reject on its error.
function received(socket) {
  const chunks = [];
  socket.on('data', (d) => chunks.push(d));
  return new Promise((done) => socket.on('close', () => done(Buffer.concat(chunks))));
}

async function withHost(fn) {
  const host = await startHost();
  try {
    await fn(host, (target) => request(host.port, { target, host: host.address }));
  } finally {
    await host.stop();
  }
}

describe('bounded waits', { concurrency: true, timeout: 120_000 }, () => {
  test('a client that never reads holds up no one, and is let go', () =>
    withHost(async (host, get) => {
      const before = await descriptors(host.child.pid);
      // Pipelined page requests that are never read fill every buffer on the
      // way, so the host's write to this client stalls.
      const slow = await connect(host.port);
      slow.pause();
      slow.write(`GET ${host.prefix}app HTTP/1.1\r\nHost: ${host.address}\r\n\r\n`.repeat(200));
      await sleep(1000);

      assert.equal((await get(host.prefix + 'status')).status, 204);
      assert.equal((await get(host.prefix + 'app')).status, 200);
      assert.equal((await get('/favicon.ico')).status, 200);

      // The stalled write times out and the host closes its end.
      await until(async () => (await descriptors(host.child.pid)) <= before, 'the stalled client is kept');
      slow.destroy();
    }));

  test('a body that trickles in is cut off without an answer', () =>
    withHost(async (host, get) => {
      const socket = await connect(host.port);
      const answer = received(socket);
      socket.write(`POST ${host.prefix}status HTTP/1.1\r\nHost: ${host.address}\r\nContent-Length: 100\r\n\r\n`);
      // A byte every half second keeps every single read short of a timeout.
      const drip = setInterval(() => socket.writable && socket.write('x'), 500);
      try {
        assert.equal((await answer).length, 0);
      } finally {
        clearInterval(drip);
      }
      assert.equal((await get(host.prefix + 'status')).status, 204);
    }));

  test('a transfer coding other than chunked is refused, and the connection closed', () =>
    withHost(async (host) => {
      const head = (coding) =>
        `POST ${host.prefix}status HTTP/1.1\r\nHost: ${host.address}\r\nTransfer-Encoding: ${coding}\r\n\r\n`;
      const next = `GET ${host.prefix}status HTTP/1.1\r\nHost: ${host.address}\r\nConnection: close\r\n\r\n`;
      const cases = [
        { coding: 'gzip', body: 'abc', status: 501 },
        { coding: 'gzip, chunked', body: '3\r\nabc\r\n0\r\n\r\n', status: 501 },
        { coding: 'identity', body: '', status: 501 },
        { coding: 'chunked, chunked', body: '3\r\nabc\r\n0\r\n\r\n', status: 400 },
        { coding: 'CHUNKED', body: '3\r\nabc\r\n0\r\n\r\n', status: 204, answers: 2 },
      ];
      for (const c of cases) {
        const socket = await connect(host.port);
        const answer = received(socket);
        socket.write(head(c.coding) + c.body + next);
        const raw = await answer;
        const a = parse(raw);
        assert.equal(a.status, c.status, c.coding);
        assert.equal(raw.toString('latin1').split('HTTP/1.1 ').length - 1, c.answers ?? 1, c.coding);
        if (c.status !== 204) assert.equal(a.headers.connection, 'close', c.coding);
      }
    }));

  test('a thousand open connections cost no thread each', () =>
    withHost(async (host, get) => {
      const sockets = [];
      try {
        // Kept alive after one answer each, then left idle.
        for (let i = 0; i < 1000; i++) {
          const s = await connect(host.port);
          sockets.push(s);
          s.write(`GET ${host.prefix}status HTTP/1.1\r\nHost: ${host.address}\r\n\r\n`);
          await once(s, 'data');
        }
        // Stalled halfway through a header.
        for (let i = 0; i < 50; i++) {
          const s = await connect(host.port);
          sockets.push(s);
          s.write(`GET ${host.prefix}status HTTP/1.1\r\nHost: `);
        }
        await until(async () => (await descriptors(host.child.pid)) >= 1050, 'not every connection is open');
        const n = await threads(host.child.pid);
        assert.ok(n <= 8, `${n} threads`);
        assert.equal((await get(host.prefix + 'status')).status, 204);
      } finally {
        for (const s of sockets) s.destroy();
      }
    }));
});
