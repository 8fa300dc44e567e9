// Starts a built host the way a user's desktop would, with a stand-in
// browser that records how it was started, and speaks raw HTTP to it.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

export function build() {
  const dir = process.env.QZ_BUILD;
  if (!dir) throw new Error('QZ_BUILD is not set: run the tests through ctest');
  return dir;
}

export const nativeHost = () => join(build(), 'host', 'qz-host');

// Waits until file exists and returns its text, while running() holds.
export async function waitFile(file, what = file, running = () => true) {
  for (let i = 0; i < 600 && running(); i++) {
    try {
      return await readFile(file, 'utf8');
    } catch {
      await sleep(100);
    }
  }
  throw new Error(`${what} never appeared`);
}

// Polls fn until it holds; fails with what after about a minute.
export async function until(fn, what) {
  for (let i = 0; i < 600; i++) {
    if (await fn()) return;
    await sleep(100);
  }
  throw new Error(what);
}

// How many threads and open descriptors a running process has.
export const threads = async (pid) => (await readdir(`/proc/${pid}/task`)).length;
export const descriptors = async (pid) => (await readdir(`/proc/${pid}/fd`)).length;

// The start address handed to the browser, split into its parts.
export function address(url) {
  const u = new URL(url);
  return { url, port: Number(u.port), address: u.host, prefix: u.pathname };
}

// A temporary LOCALAPPDATA with a folder for msedge.exe where the host looks
// first, and the environment in which it looks nowhere else.
export async function profile(prefix) {
  const root = await mkdtemp(join(tmpdir(), prefix));
  const browser = join(root, 'Microsoft', 'Edge', 'Application', 'msedge.exe');
  await mkdir(dirname(browser), { recursive: true });
  const env = { ...process.env, LOCALAPPDATA: root, ProgramFiles: '', 'ProgramFiles(x86)': '' };
  return { root, browser, env };
}

// Runs the native host with the stand-in msedge.exe; resolves once the
// stand-in has been started. A host that never starts it is stopped here,
// or it would keep the test running.
export async function startHost({ env = {} } = {}) {
  const { root, browser, env: base } = await profile('qz-host-');
  const args = join(root, 'args');
  await writeFile(
    browser,
    `#!/bin/sh\nprintf '%s\\n' "$@" > "${args}.part" && mv "${args}.part" "${args}"\n`,
    { mode: 0o755 },
  );
  const child = spawn(nativeHost(), [], {
    env: { ...base, ...env },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const running = () => child.exitCode === null && child.signalCode === null;
  async function stop() {
    if (running()) child.kill('SIGKILL');
    await exited;
    await rm(root, { recursive: true, force: true });
  }
  let lines;
  try {
    lines = (await waitFile(args, 'the browser start', running)).split('\n').filter(Boolean);
  } catch (e) {
    await stop();
    throw e;
  }
  return { ...address(lines[0].replace(/^--app=/, '')), args: lines, child, exited, stop };
}

// The script the host adds in front of "</body>": it renews the host every
// minute and puts up the notice once the host is gone.
export const notice = '<p>Program bağlantısı kesildi. QZ Cutting Optimization uygulamasını yeniden açın.</p>';
export const keepalive =
  "<script>setInterval(async()=>{try{let r=await fetch('status',{cache:'no-store'});" +
  `if(!r.ok)location.replace('./')}catch(e){document.body.innerHTML='${notice}'}},60000)</script>`;

// One request on a connection of its own; the answer is read to the close.
export function request(port, { method = 'GET', target, host, headers = {}, body = '' }) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    let head = `${method} ${target} HTTP/1.1\r\n`;
    if (host !== undefined) head += `Host: ${host}\r\n`;
    for (const [name, value] of Object.entries(headers)) head += `${name}: ${value}\r\n`;
    if (body) head += `Content-Length: ${Buffer.byteLength(body)}\r\n`;
    socket.end(head + 'Connection: close\r\n\r\n' + body);
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', reject);
    socket.on('close', () => resolve(parse(Buffer.concat(chunks))));
  });
}

export function parse(raw) {
  const end = raw.indexOf('\r\n\r\n');
  if (end < 0) return { status: 0, headers: {}, body: raw, raw };
  const [statusLine, ...lines] = raw.subarray(0, end).toString('latin1').split('\r\n');
  const headers = {};
  for (const line of lines) {
    const i = line.indexOf(':');
    headers[line.slice(0, i).toLowerCase()] = line.slice(i + 1).trim();
  }
  return { status: Number(statusLine.split(' ')[1]), headers, body: raw.subarray(end + 4), raw };
}
