#!/usr/bin/env node
// Benchmark of the sign-in path in Chromium against the local test server: the time from opening
// "#/login" to the first render of the signed-in layout (page load, then the password sign-in
// with its requests, the layout's code and its first frame), and the JavaScript and CSS bytes
// (gzip) that the login route loads.
//
//   npm run -w testserver build && node scripts/bench-login.mjs [--runs 10]
//
// The web client is built into a temporary folder against a free loopback port, and the test
// server serves it from there; web/dist stays as it is.
/* global window, document, MutationObserver -- the page callbacks run in the page */
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const runsArg = process.argv.indexOf('--runs');
const RUNS = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 10;
if (!Number.isInteger(RUNS) || RUNS < 1) throw new Error('--runs needs a positive whole number');
const TARGET_MS = 1500;
const TARGET_LOGIN_JS_GZIP = 300 * 1024;
const ACCOUNT = 'owner01';
const PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

function run(command, args, cwd, env) {
  return new Promise((done, fail) => {
    const child = spawn(command, args, {
      cwd,
      env: { ...process.env, ...env },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    child.once('exit', (code) =>
      code === 0 ? done() : fail(new Error(`${command} ${args.join(' ')} exited with ${code}`)),
    );
  });
}

async function startServer(port, webRoot) {
  const child = spawn(
    process.execPath,
    [join(root, 'testserver/dist/main.js'), '--port', String(port), '--web-root', webRoot],
    {
      stdio: ['ignore', 'pipe', 'inherit'],
    },
  );
  await new Promise((done, fail) => {
    child.once('exit', (code) => fail(new Error(`test server exited with ${code}; was it built?`)));
    createInterface({ input: child.stdout }).on('line', (line) => line.includes('listening on') && done());
  });
  return child;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

/** Scripts and style sheets the login route loads, each with its gzip size. */
async function loginRouteBytes(browser, base, webRoot) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const files = new Map();
  page.on('response', (response) => {
    const url = new URL(response.url());
    if (url.origin === base && /\.(js|css)$/.test(url.pathname)) files.set(url.pathname, true);
  });
  await page.goto(`${base}/#/login`);
  await page.locator('.loginCard').waitFor();
  await page.waitForLoadState('networkidle');
  const sizes = [];
  for (const path of files.keys()) {
    const bytes = await readFile(join(webRoot, path));
    sizes.push({ path, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
  }
  await context.close();
  return sizes.sort((a, b) => b.gzip - a.gzip);
}

/** One sign-in in a fresh profile; times in milliseconds from the start of the navigation. */
async function timeSignIn(browser, base) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${base}/#/login`);
  await page.getByText('账号密码登录').click();
  await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill(ACCOUNT);
  await page.getByPlaceholder('请输入密码').fill(PASSWORD);
  const formReady = await page.evaluate(() => performance.now());
  // The layout's first render is the moment its root enters the document.
  await page.evaluate(() => {
    new MutationObserver((_changes, observer) => {
      if (!document.querySelector('.agentShell')) return;
      window.__shellRenderedAt = performance.now();
      observer.disconnect();
    }).observe(document.body, { childList: true, subtree: true });
  });
  const submittedAt = await page.evaluate(() => performance.now());
  await page.locator('button[type=submit]').click();
  await page.waitForFunction(() => window.__shellRenderedAt !== undefined);
  const timing = await page.evaluate(() => ({
    shell: window.__shellRenderedAt,
    domContentLoaded: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
    formPainted: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? 0,
  }));
  await context.close();
  return {
    pageToForm: timing.formPainted,
    submitToShell: timing.shell - submittedAt,
    // Without the test's own typing between the form's appearance and the click.
    openToShell: timing.formPainted + (timing.shell - submittedAt),
    formReady,
  };
}

const port = await freePort();
const webRoot = await mkdtemp(join(tmpdir(), 'velmora-bench-login-'));
let server;
let browser;
try {
  await run('npx', ['vite', 'build', '--logLevel', 'error', '--outDir', webRoot, '--emptyOutDir'], join(root, 'web'), {
    VITE_ONDARO_API_BASE_URL: `http://127.0.0.1:${port}`,
  });
  server = await startServer(port, webRoot);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update'],
  });
  const base = `http://127.0.0.1:${port}`;

  const files = await loginRouteBytes(browser, base, webRoot);
  const js = files.filter((file) => file.path.endsWith('.js'));
  const css = files.filter((file) => file.path.endsWith('.css'));
  const sum = (list) => list.reduce((total, file) => total + file.gzip, 0);
  console.log('login route files (gzip):');
  for (const file of files)
    console.log(`  ${file.path.padEnd(44)} ${kib(file.gzip).padStart(10)}  (${kib(file.raw)} raw)`);
  const shellLoaded = files.some((file) => file.path.includes('AgentShell'));
  console.log(
    `JavaScript ${kib(sum(js))}, CSS ${kib(sum(css))}; the layout's code ${shellLoaded ? 'IS' : 'is not'} loaded`,
  );

  await timeSignIn(browser, base); // warm the server and the disk cache
  const runs = [];
  for (let index = 0; index < RUNS; index += 1) runs.push(await timeSignIn(browser, base));
  const pick = (key) => runs.map((entry) => entry[key]);
  console.log(`sign-in over ${RUNS} fresh profiles (median / worst, ms):`);
  for (const [label, key] of [
    ['opening #/login to the form', 'pageToForm'],
    ['submit to the layout', 'submitToShell'],
    ['opening #/login to the layout', 'openToShell'],
  ]) {
    console.log(
      `  ${label.padEnd(32)} ${median(pick(key)).toFixed(0).padStart(6)} / ${Math.max(...pick(key)).toFixed(0)}`,
    );
  }
  const verdict = median(pick('openToShell')) < TARGET_MS && sum(js) < TARGET_LOGIN_JS_GZIP && !shellLoaded;
  console.log(
    `target: under ${TARGET_MS} ms and under ${kib(TARGET_LOGIN_JS_GZIP)} of JavaScript: ${verdict ? 'met' : 'MISSED'}`,
  );
} finally {
  await browser?.close();
  server?.kill('SIGTERM');
  await rm(webRoot, { recursive: true, force: true });
}
