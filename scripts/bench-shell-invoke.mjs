#!/usr/bin/env node
// Benchmark of the command bridge: the round trip of invoke("get_pending_notification_open")
// from the main page of the built desktop program, one call after another, timed in the page.
// Prints p50 and p99 (targets: p50 under 1 ms, p99 under 5 ms).
//
//   scripts/bench-shell-invoke.sh [--calls 2000]
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebSocket } from 'ws';
import { freePort } from './bench/freePort.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const exe = process.env.VELMORA_DESK_EXE ?? join(root, 'build/shell/bin/velmora-desk');
const callsArg = process.argv.indexOf('--calls');
const CALLS = callsArg > 0 ? Number(process.argv[callsArg + 1]) : 2_000;
const WARM_UP_CALLS = 200;
const MAIN_URL = 'nimbrel://localhost/index.html';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function mainPageSocket(port) {
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline) {
    try {
      const pages = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const page = pages.find((candidate) => candidate.url.startsWith(MAIN_URL));
      if (page) return page.webSocketDebuggerUrl;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error('the main page did not appear');
}

function evaluate(socketUrl, expression) {
  return new Promise((done, fail) => {
    const socket = new WebSocket(socketUrl, { perMessageDeflate: false });
    socket.on('error', fail);
    socket.on('open', () =>
      socket.send(
        JSON.stringify({
          id: 1,
          method: 'Runtime.evaluate',
          params: { expression, awaitPromise: true, returnByValue: true },
        }),
      ),
    );
    socket.on('message', (data) => {
      const message = JSON.parse(data.toString());
      if (message.id !== 1) return;
      socket.close();
      if (message.result?.exceptionDetails) fail(new Error(JSON.stringify(message.result.exceptionDetails)));
      else done(message.result?.result?.value);
    });
  });
}

// Runs in the page: the durations of the calls in milliseconds, sorted.
const measure = (calls, warmUp) => `(async () => {
  const internals = window.__NIMBREL_INTERNALS__;
  for (let i = 0; i < ${warmUp}; i++) await internals.invoke('get_pending_notification_open');
  const durations = [];
  for (let i = 0; i < ${calls}; i++) {
    const start = performance.now();
    await internals.invoke('get_pending_notification_open');
    durations.push(performance.now() - start);
  }
  return durations.sort((a, b) => a - b);
})()`;

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];

const work = await mkdtemp(join(tmpdir(), 'velmora-bench-invoke-'));
const dirs = Object.fromEntries(['home', 'data', 'runtime'].map((name) => [name, join(work, name)]));
for (const dir of Object.values(dirs)) await mkdir(dir, { mode: 0o700 });
const port = await freePort();
const child = spawn(exe, [], {
  env: {
    ...process.env,
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.data,
    XDG_RUNTIME_DIR: dirs.runtime,
    QTWEBENGINE_REMOTE_DEBUGGING: String(port),
  },
  stdio: 'ignore',
});
try {
  const socketUrl = await mainPageSocket(port);
  await evaluate(
    socketUrl,
    'new Promise((done) => document.readyState === "complete" ? done() : addEventListener("load", done))',
  );
  const sorted = await evaluate(socketUrl, measure(CALLS, WARM_UP_CALLS));
  const p50 = quantile(sorted, 0.5);
  const p99 = quantile(sorted, 0.99);
  console.log(`invoke("get_pending_notification_open") round trip, ${CALLS} calls after ${WARM_UP_CALLS} warm-up:`);
  console.log(
    `  p50 ${p50.toFixed(3)} ms (target < 1 ms)   p99 ${p99.toFixed(3)} ms (target < 5 ms)   max ${sorted.at(-1).toFixed(3)} ms`,
  );
  process.exitCode = p50 < 1 && p99 < 5 ? 0 : 1;
} finally {
  child.kill('SIGTERM');
  await new Promise((done) => child.once('exit', done));
  await rm(work, { recursive: true, force: true });
}
