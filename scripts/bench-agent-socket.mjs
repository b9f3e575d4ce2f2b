#!/usr/bin/env node
// Benchmark of the realtime connection in Chromium: how many "message.new" frames per second
// AgentSocket receives, checks (the identity check reads local storage on every frame) and hands
// to three listeners, and the page's heap after a forced garbage collection before and after.
//
//   npm run -w testserver build && node scripts/bench-agent-socket.mjs [--frames 100000]
//
// The test server runs on a free loopback port and serves the bundled bench page itself, so the
// page has an origin the server admits.
/* global window -- the page.evaluate callbacks run in the page */
import { spawn } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { chromium } from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const frameArg = process.argv.indexOf('--frames');
const FRAMES = frameArg > 0 ? Number(process.argv[frameArg + 1]) : 100_000;
const WARM_UP_FRAMES = 5_000;
const TARGET_FPS = 20_000;
const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
];
if (!Number.isInteger(FRAMES) || FRAMES < 1) throw new Error('--frames needs a positive whole number');

// A frame of the size the server sends for a new visitor message.
const sentAt = '2026-01-05T08:00:00.123456789Z';
const MESSAGE_FRAME = {
  type: 'message.new',
  conversationId: 'c-20001',
  merchantId: 'm-1001',
  emittedAt: sentAt,
  data: {
    conversationId: 'c-20001',
    senderType: 'visitor',
    content: '您好，我想咨询一下上周下的订单什么时候发货，物流单号能发我一下吗？',
    sentAt,
    createdAt: sentAt,
    visitorName: '访客 8812',
    dodavaviName: '王女士',
    message: {
      id: 'msg-7f3a9c1e2b',
      conversationId: 'c-20001',
      clientMessageId: 'cm-1767600000123-k3j9x2',
      senderType: 'visitor',
      senderId: 'v-8812',
      messageType: 'text',
      content: '您好，我想咨询一下上周下的订单什么时候发货，物流单号能发我一下吗？',
      sentAt,
      createdAt: sentAt,
    },
    conversation: {
      id: 'c-20001',
      status: 'active',
      visitorId: 'v-8812',
      assignedAgentId: 'a-1001',
      channel: 'wechat',
      unreadCount: 3,
      lastMessageAt: sentAt,
      updatedAt: sentAt,
    },
  },
};

// The page: AgentSocket with three counting listeners, and a bare WebSocket as the ceiling.
const PAGE_ENTRY = `
import { saveSession } from '../api/sessionStorage';
import { AgentSocket } from './agentSocket';
import { CommandChannel } from './commandChannel';

let socket;
let counts = [0, 0, 0];
let waiting = null;

function arrived(index) {
  counts[index] += 1;
  if (waiting && index === 2 && counts[2] === waiting.count) waiting.done(performance.now());
}

async function burst(count) {
  const response = await fetch('/__control/realtime/burst', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ frame: window.__BENCH_FRAME__, count }),
  });
  if (!response.ok) throw new Error('burst refused: ' + response.status);
}

window.bench = {
  async connect(token) {
    saveSession(token, { id: 'a-1001', merchantId: 'm-1001', name: '林晓', device: 'desktop', status: 'online' });
    socket = new AgentSocket();
    for (const index of [0, 1, 2]) socket.on('message.new', () => arrived(index));
    const connected = new Promise((done) => socket.on('connected', (value) => value && done()));
    socket.connect();
    await connected;
  },
  async receive(count) {
    counts = [0, 0, 0];
    const started = performance.now();
    const finished = new Promise((done) => (waiting = { count, done }));
    await burst(count);
    const ended = await finished;
    waiting = null;
    return { ms: ended - started, counts };
  },
  async receiveBare(url, count) {
    const bare = new WebSocket(url);
    let seen = 0;
    let done;
    const finished = new Promise((resolve) => (done = resolve));
    bare.onmessage = (event) => {
      if (JSON.parse(event.data).type === 'message.new' && ++seen === count) done(performance.now());
    };
    await new Promise((resolve) => (bare.onopen = resolve));
    const started = performance.now();
    await burst(count);
    const ended = await finished;
    bare.close();
    return { ms: ended - started };
  },
  // The same frames handed straight to the socket callback: AgentSocket's own cost, no network.
  process(count) {
    let stand;
    const local = new AgentSocket({
      channel: new CommandChannel(),
      createSocket: () => (stand = { readyState: 1, send() {}, close() {} }),
    });
    let seen = 0;
    for (let index = 0; index < 3; index += 1) local.on('message.new', () => (seen += 1));
    local.connect();
    stand.onmessage({ data: JSON.stringify({ type: 'connected', data: { capabilities: [] } }) });
    const text = JSON.stringify(window.__BENCH_FRAME__);
    const started = performance.now();
    for (let sent = 0; sent < count; sent += 1) stand.onmessage({ data: text });
    const ms = performance.now() - started;
    local.disconnect();
    return { ms, seen };
  },
  disconnect() {
    socket.disconnect();
    socket = undefined;
  },
};
`;

async function bundlePage(folder) {
  await build({
    stdin: { contents: PAGE_ENTRY, resolveDir: join(root, 'web/core/realtime'), loader: 'ts', sourcefile: 'bench.ts' },
    bundle: true,
    format: 'esm',
    target: 'chrome102',
    outfile: join(folder, 'bench.js'),
    define: { 'import.meta.env': 'window.__BENCH_ENV__' },
    logLevel: 'warning',
  });
  const html = `<!doctype html><meta charset="utf-8"><title>AgentSocket bench</title>
<script>window.__BENCH_ENV__ = { VITE_ONDARO_API_BASE_URL: location.origin };
window.__BENCH_FRAME__ = ${JSON.stringify(MESSAGE_FRAME)};</script>
<script type="module" src="/bench.js"></script>`;
  await writeFile(join(folder, 'bench.html'), html);
}

async function startServer(webRoot) {
  const child = spawn(process.execPath, [join(root, 'testserver/dist/main.js'), '--port', '0', '--web-root', webRoot], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((done, fail) => {
    child.once('exit', (code) => fail(new Error(`test server exited with ${code}; run npm run -w testserver build`)));
    lines.on('line', (line) => {
      const found = /listening on (http:\/\/\S+)/.exec(line);
      if (found) done(found[1]);
    });
  });
  return { url, stop: () => child.kill('SIGTERM') };
}

async function heapUsed(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return usedSize;
}

const mib = (bytes) => `${(bytes / 1024 / 1024).toFixed(2)} MiB`;
const perSecond = (count, ms) => Math.round((count * 1000) / ms);

const folder = await mkdtemp(join(tmpdir(), 'agent-socket-bench-'));
let server;
let browser;
try {
  await bundlePage(folder);
  server = await startServer(folder);
  const session = await (
    await fetch(`${server.url}/__control/sessions`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ agentId: 'a-1001' }),
    })
  ).json();
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_FLAGS, headless: true });
  const page = await browser.newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.goto(`${server.url}/bench.html`);
  await page.waitForFunction(() => 'bench' in window);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.enable');

  await page.evaluate((token) => window.bench.connect(token), session.data.token);
  await page.evaluate((count) => window.bench.receive(count), WARM_UP_FRAMES);
  const heapBefore = await heapUsed(cdp);
  const run = await page.evaluate((count) => window.bench.receive(count), FRAMES);
  const heapAfter = await heapUsed(cdp);
  await page.evaluate(() => window.bench.disconnect());

  // The same burst to a bare socket that only parses: what the browser and server allow at most.
  const query = new URLSearchParams({
    wireVersion: '2',
    merchantId: 'm-1001',
    agentId: 'a-1001',
    token: session.data.token,
    client: 'desktop',
    deviceId: 'bench-bare',
    status: 'online',
    reconnectToken: '',
  });
  const socketUrl = `${server.url.replace(/^http/, 'ws')}/ws/agent?${query}`;
  const bare = await page.evaluate(([url, count]) => window.bench.receiveBare(url, count), [socketUrl, FRAMES]);
  const alone = await page.evaluate((count) => window.bench.process(count), FRAMES);

  const fps = perSecond(FRAMES, run.ms);
  const frameBytes = Buffer.byteLength(JSON.stringify({ ...MESSAGE_FRAME, sequence: FRAMES }));
  console.log(`Chromium ${browser.version()}, ${FRAMES} "message.new" frames of ${frameBytes} bytes, 3 listeners`);
  const aloneFps = perSecond(FRAMES, alone.ms);
  const verdict = (rate) => (rate >= TARGET_FPS ? `target ${TARGET_FPS} met` : `below the ${TARGET_FPS} target`);
  console.log(
    `AgentSocket over the socket: ${fps} frames/s (${run.ms.toFixed(0)} ms; listeners saw ${run.counts.join(' / ')}) - ${verdict(fps)}`,
  );
  console.log(
    `bare WebSocket, parse only (the browser's delivery ceiling): ${perSecond(FRAMES, bare.ms)} frames/s (${bare.ms.toFixed(0)} ms)`,
  );
  console.log(
    `AgentSocket alone, frames handed to its callback: ${aloneFps} frames/s (${alone.ms.toFixed(0)} ms) - ${verdict(aloneFps)}`,
  );
  console.log(`heap after GC: before ${mib(heapBefore)}, after ${mib(heapAfter)} (${mib(heapAfter - heapBefore)})`);
  // Lost frames fail the run; the rates are figures to read, they depend on the machine.
  process.exitCode = run.counts.every((count) => count === FRAMES) && alone.seen === 3 * FRAMES ? 0 : 1;
} finally {
  await browser?.close();
  server?.stop();
  await rm(folder, { recursive: true, force: true });
}
