// Runs a benchmark bundle in the program's own engine: a bare Qt WebEngine window (the shell's
// bench/bare_webview.cpp, built here on first use) loads a page holding the bundle, and the
// bundle's global function is called over the debugging port. The window gets the switches the
// desktop program gives its engine on this machine (software rendering without a GPU device) and
// its own XDG folders (mode 0700).
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { openPageSocket } from './cdp.mjs';
import { buildShellTarget, profileEnvironment } from './desktopProgram.mjs';
import { freePort } from './freePort.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const BUILD = join(root, 'build/bench-engine');
const BARE_WEBVIEW = join(BUILD, 'shell/bin/bare-webview');
const PAGE_URL = 'bench://localhost/index.html';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Builds only the bare window; the program's own web client is not needed for it. */
function bareWebview() {
  if (existsSync(BARE_WEBVIEW)) return BARE_WEBVIEW;
  const stub = join(BUILD, 'stub-web');
  mkdirSync(stub, { recursive: true });
  writeFileSync(join(stub, 'index.html'), '<!doctype html><title>stub</title>\n');
  // The shell embeds the policy the web build writes beside its pages; the stub needs one too.
  writeFileSync(join(stub, 'content-security-policy.txt'), "default-src 'self'\n");
  buildShellTarget(join(BUILD, 'shell'), stub, 'bare-webview');
  return BARE_WEBVIEW;
}

async function connect(debugPort) {
  const { request, close } = await openPageSocket(
    debugPort,
    (url) => url === PAGE_URL,
    'the bare window showed no benchmark page',
  );
  const send = async (method, params = {}) => {
    const message = await request(method, params);
    const details = message.result?.exceptionDetails;
    if (message.error || details) throw new Error(JSON.stringify(message.error ?? details));
    return message.result;
  };
  const evaluate = async (expression) =>
    (await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true })).result.value;
  return { send, evaluate, close };
}

/**
 * The list names the page before its document is committed: an evaluation sent then runs in
 * the initial empty document and dies with it. Waits until the page's own document has loaded.
 */
async function waitForPage(connection) {
  const loaded = `location.href === ${JSON.stringify(PAGE_URL)} && document.readyState === 'complete'`;
  for (let attempt = 0; ; attempt += 1) {
    if (await connection.evaluate(loaded).catch(() => false)) return;
    if (attempt > 300) throw new Error('the benchmark page did not finish loading');
    await sleep(100);
  }
}

function engineEnvironment(profile, debugPort, exposeGc) {
  const env = {
    ...profileEnvironment(profile),
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
    // The program's own choice for its web processes.
    MALLOC_ARENA_MAX: '2',
  };
  // Without this switch performance.memory answers a rounded figure cached for 20 minutes, so a
  // benchmark's heap before and after would read the same; it changes what is reported, not the heap.
  // (A forced collection before a reading is left out: it drops compiled code and slows what follows.)
  const flags = ['--enable-precise-memory-info'];
  // The program's own V8 flags (shell/nimbrel/base/webengine_env.cpp). A page that reads what its
  // heap keeps collects the garbage first (gc() adds no other change).
  const jsFlags = ['--heap-growing-percent=50', '--no-short-builtin-calls'];
  if (exposeGc) jsFlags.push('--expose-gc');
  // BENCH_ENGINE_JS_FLAGS: further V8 flags (space-separated), to weigh a setting's cost.
  jsFlags.push(...(process.env.BENCH_ENGINE_JS_FLAGS ?? '').split(' ').filter(Boolean));
  flags.push(`--js-flags="${jsFlags.join(' ')}"`);
  // The program's own choice on a machine without a GPU device.
  if (!existsSync('/dev/dri')) {
    env.QT_QUICK_BACKEND = 'software';
    env.QT_XCB_GL_INTEGRATION = 'none';
    flags.push('--disable-gpu');
  }
  env.QTWEBENGINE_CHROMIUM_FLAGS = flags.join(' ');
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  return env;
}

/**
 * Loads `bundle` (a browser script) in a bare Qt WebEngine window and returns the value of
 * `expression` evaluated in the page (awaited). Without a display the window runs under xvfb-run.
 * With `profilePath` the evaluation runs under the CPU profiler, whose profile is written there
 * (open it in Chromium's DevTools, Performance panel). With `exposeGc` the page may call gc().
 */
export async function evaluateInEngine(bundle, expression, { profilePath, exposeGc = false } = {}) {
  const program = bareWebview();
  const profile = mkdtempSync(join(tmpdir(), 'velmora-bench-engine-'));
  const page = join(profile, 'page');
  for (const dir of ['home', 'data', 'runtime', 'config', 'cache', 'page']) {
    mkdirSync(join(profile, dir), { mode: 0o700 });
  }
  writeFileSync(join(page, 'bench.js'), bundle);
  writeFileSync(join(page, 'index.html'), '<!doctype html><meta charset="utf-8"><script src="bench.js"></script>\n');
  const debugPort = await freePort();
  const [command, args] = process.env.DISPLAY
    ? [program, [page]]
    : ['xvfb-run', ['-a', '-s', '-screen 0 1440x900x24 -nolisten tcp', program, page]];
  const child = spawn(command, args, {
    env: engineEnvironment(profile, debugPort, exposeGc),
    stdio: 'ignore',
    detached: true,
  });
  let connection;
  try {
    connection = await connect(debugPort);
    await waitForPage(connection);
    if (!profilePath) return await connection.evaluate(expression);
    await connection.send('Profiler.enable');
    await connection.send('Profiler.setSamplingInterval', { interval: 200 });
    await connection.send('Profiler.start');
    const value = await connection.evaluate(expression);
    const { profile } = await connection.send('Profiler.stop');
    writeFileSync(profilePath, JSON.stringify(profile));
    return value;
  } finally {
    connection?.close();
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      // Already gone.
    }
    await new Promise((done) => (child.exitCode !== null ? done() : child.once('exit', done)));
    rmSync(profile, { recursive: true, force: true });
  }
}
