// The desktop program as the benchmarks drive it: the test server serving the built client and its
// control API, the program in a fresh profile of its own (HOME and the XDG folders, mode 0700) with
// its debugging port, a plain debugging-protocol connection to its main page, the password sign-in,
// a real click through the engine's input, and the page's long tasks.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { openPageSocket } from './cdp.mjs';
import { benchFolders, buildDesktopProgram, profileEnvironment } from './desktopProgram.mjs';
import { freePort } from './freePort.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const MAIN_URL = 'nimbrel://localhost/index.html';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** The middle of the values (the mean of the two middle ones for an even count). */
export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

/** A call of the test server's control API at `base`; its answer's data. */
export async function control(base, path, body, method = 'POST') {
  const answer = await fetch(`${base}/__control/${path}`, {
    method,
    headers: { 'content-type': 'application/json' },
    body: method === 'GET' ? undefined : JSON.stringify(body ?? {}),
  });
  const envelope = await answer.json();
  if (!answer.ok) throw new Error(`${path}: ${JSON.stringify(envelope)}`);
  return envelope.data;
}

/** The built test server on `port`, serving `webRoot`; resolves once it listens. */
export async function startServer(port, webRoot) {
  const child = spawn(
    process.execPath,
    [join(root, 'testserver/dist/main.js'), '--port', String(port), '--web-root', webRoot],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  await new Promise((done, fail) => {
    child.once('exit', (code) => fail(new Error(`test server exited with ${code}; was it built?`)));
    createInterface({ input: child.stdout }).on('line', (line) => line.includes('listening on') && done());
  });
  return child;
}

/** The program `exe` in the fresh profile folder `profile`; a second start brings its window forward. */
export function startProgram(exe, profile, debugPort) {
  for (const dir of ['home', 'data', 'runtime', 'config', 'cache']) mkdirSync(join(profile, dir), { mode: 0o700 });
  const env = profileEnvironment(profile);
  const child = spawn(exe, [], { env: { ...env, QTWEBENGINE_REMOTE_DEBUGGING: String(debugPort) }, stdio: 'ignore' });
  const bringForward = () => new Promise((done) => spawn(exe, [], { env, stdio: 'ignore' }).once('exit', done));
  return { child, bringForward };
}

/** Ends the program (when it still runs) and waits for it. */
export async function stopProgram(program) {
  if (!program || program.child.exitCode !== null) return;
  program.child.kill('SIGTERM');
  await new Promise((done) => program.child.once('exit', done));
}

/** A plain CDP connection to the desktop program's main page. */
export async function connectMainPage(debugPort) {
  const { request, onEvent, close } = await openPageSocket(
    debugPort,
    (url) => url.startsWith(MAIN_URL),
    'the desktop program showed no main page',
    600,
  );
  const send = (method, params = {}) => request(method, params, 60000);
  const evaluate = async (expression) => {
    const answer = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    const details = answer.result?.exceptionDetails;
    if (details) throw new Error(details.exception?.description ?? details.text);
    return answer.result?.result?.value;
  };
  const until = async (expression) => {
    for (let attempt = 0; attempt < 1200; attempt += 1) {
      if (await evaluate(expression).catch(() => false)) return;
      await sleep(25);
    }
    throw new Error(`timed out waiting for ${expression}`);
  };
  return { send, evaluate, until, onEvent, close };
}

/** The sign-in page's password form filled in as `account` and sent. */
export const signInExpression = (account) => `(async () => {
  const link = [...document.querySelectorAll('button')].find((button) => button.textContent === '账号密码登录');
  link.click();
  await new Promise((done) => setTimeout(done, 100));
  const type = (selector, value) => {
    const input = document.querySelector(selector);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  type('input[autocomplete=username]', ${JSON.stringify(account)});
  type('input[autocomplete=current-password]', ${JSON.stringify(process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo')});
  await new Promise((done) => setTimeout(done, 100));
  document.querySelector('button[type=submit]').click();
  return true;
})()`;

/** A click at the page's point through the engine's input: move, press and release. */
export async function click(page, { x, y }) {
  await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
}

/**
 * An expression that gathers the page's long tasks from now on into `window[name]`, each as
 * `{ start, ms }` (the page's clock).
 */
export const longTaskObserver = (name) => `(() => {
  window[${JSON.stringify(name)}] = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window[${JSON.stringify(name)}].push({ start: entry.startTime, ms: entry.duration });
  }).observe({ entryTypes: ['longtask'] });
  return true;
})()`;

/**
 * A benchmark's session: the program built into build/`name` (`webEnv` settings and `viteArgs` for
 * its web client), the
 * test server started and seeded (`seed(base)`, its answer handed on), the program started in a
 * fresh profile and its main page connected; `run({ page, base, seeded })` measures. Everything is
 * stopped and the profile removed afterwards, also when `run` fails.
 */
export async function runDesktopBench({ name, webEnv = {}, viteArgs = [], seed, run }) {
  const { webRoot, shellBuild, webTree } = benchFolders(name);
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  const exe = buildDesktopProgram({ port, webRoot, shellBuild, webTree, webEnv, viteArgs });
  const profile = mkdtempSync(join(tmpdir(), `velmora-${name}-`));
  let server;
  let program;
  let page;
  try {
    server = await startServer(port, webRoot);
    const seeded = await seed(base);
    const debugPort = await freePort();
    program = startProgram(exe, profile, debugPort);
    page = await connectMainPage(debugPort);
    await run({ page, base, seeded });
  } finally {
    page?.close();
    await stopProgram(program);
    server?.kill('SIGTERM');
    rmSync(profile, { recursive: true, force: true });
  }
}
