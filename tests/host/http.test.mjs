// The native host over real HTTP on 127.0.0.1.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import net from 'node:net';
import { once } from 'node:events';
import { startHost, request, parse, keepalive } from './host.mjs';

let host, icon;
before(async () => {
  icon = await readFile(new URL('../../assets/qz.ico', import.meta.url));
  host = await startHost();
});
after(() => host?.stop());

const count = (text, what) => text.split(what).length - 1;
const get = (target, more = {}) => request(host.port, { target, host: host.address, ...more });

test('the browser is started in app mode on the start address', () => {
  assert.match(host.url, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{48}\/$/);
  assert.deepEqual(host.args, ['--app=' + host.url, '--no-first-run']);
});

test('every route answers as the table says', async () => {
  const p = host.prefix;
  const plain = 'text/plain; charset=utf-8';
  const cases = [
    { target: '/favicon.ico', host: 'elsewhere', status: 200, type: 'image/x-icon', body: icon },
    { target: p.slice(0, -1) + '?a=1&b', status: 301, location: p + '?a=1&b' },
    { target: p + 'x/../app', status: 301, location: p + 'app' },
    { target: '//' + p.slice(1) + 'app?q', status: 301, location: p + 'app?q' },
    { target: '/', status: 404, type: plain, body: '404 page not found\n' },
    { target: '/app', status: 404, type: plain, body: '404 page not found\n' },
    { target: p + 'app', host: 'localhost:' + host.port, status: 403, type: plain, body: 'Invalid host\n' },
    { target: p, status: 303, location: p + 'app', prefixed: true },
    { target: p + 'qz.ico', status: 200, type: 'image/x-icon', body: icon, prefixed: true },
    { target: p + 'status', status: 204, body: '', prefixed: true },
    { target: p + 'status', method: 'HEAD', status: 204, body: '', prefixed: true },
    { target: p + 'APP', status: 404, type: plain, body: '404 page not found\n', prefixed: true },
    { target: p + 'status/', status: 404, type: plain, body: '404 page not found\n', prefixed: true },
    { target: p + 'favicon.ico', status: 404, type: plain, body: '404 page not found\n', prefixed: true },
    { target: `http://127.0.0.1:${host.port}${p}status`, host: 'wrong', status: 204, prefixed: true },
    { target: `http://localhost:${host.port}${p}status`, status: 403, type: plain, body: 'Invalid host\n' },
  ];
  for (const c of cases) {
    const a = await get(c.target, { host: c.host ?? host.address, method: c.method });
    const what = `${c.method ?? 'GET'} ${c.target} Host ${c.host ?? host.address}`;
    assert.equal(a.status, c.status, what);
    assert.equal(a.headers.location, c.location, what);
    if (c.type) assert.equal(a.headers['content-type'], c.type, what);
    if (c.body !== undefined) assert.deepEqual(a.body, Buffer.from(c.body), what);
    if (c.status === 204) assert.equal(a.headers['content-length'], undefined, what);
    assert.equal(a.headers['cache-control'], c.prefixed ? 'no-store' : undefined, what);
    assert.equal(a.headers['referrer-policy'], c.prefixed ? 'no-referrer' : undefined, what);
    assert.equal(a.headers['x-content-type-options'], c.type === plain ? 'nosniff' : undefined, what);
  }
});

test('app: the same page every time, with one keep-alive script and one icon link', async () => {
  const first = await get(host.prefix + 'app');
  const again = await get(host.prefix + 'app', { method: 'POST', body: 'ignored=1' });
  const head = await get(host.prefix + 'app', { method: 'HEAD' });
  assert.equal(first.status, 200);
  assert.equal(first.headers['content-type'], 'text/html; charset=utf-8');
  assert.deepEqual(again.body, first.body);
  const page = first.body.toString('utf8');
  assert.equal(count(page, keepalive), 1);
  assert.equal(count(page, keepalive + '</body>'), 1);
  const link = `<link rel="icon" type="image/x-icon" href="data:image/x-icon;base64,${icon.toString('base64')}">`;
  assert.equal(count(page, '<link rel="icon"'), 1);
  assert.equal(count(page, link + '</head>'), 1);
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], String(first.body.length));
  assert.equal(head.body.length, 0);
});

test('a header that never ends is cut off without an answer', async () => {
  const socket = net.connect(host.port, '127.0.0.1');
  const chunks = [];
  socket.on('data', (d) => chunks.push(d));
  socket.write(`GET ${host.prefix}status HTTP/1.1\r\nHost: ${host.address}\r\n`);
  await once(socket, 'close');
  assert.equal(Buffer.concat(chunks).length, 0);
});

test('kept-alive connections answer one request after another', async () => {
  const socket = net.connect(host.port, '127.0.0.1');
  const chunks = [];
  socket.on('data', (d) => chunks.push(d));
  const one = (last) =>
    `GET ${host.prefix}status HTTP/1.1\r\nHost: ${host.address}\r\n${last ? 'Connection: close\r\n' : ''}\r\n`;
  socket.write(one(false));
  socket.write(one(false) + one(true));
  await once(socket, 'close');
  const answers = Buffer.concat(chunks).toString('latin1').split('HTTP/1.1 204').length - 1;
  assert.equal(answers, 3);
  assert.equal(parse(Buffer.concat(chunks)).status, 204);
});
