#!/usr/bin/env node
// Benchmark of the sign-in path against the local test server: the time from opening "#/login"
// to the first render of the signed-in layout (page load, then the password sign-in with its
// requests, the layout's code and its first frame), and the JavaScript and CSS bytes (gzip)
// that the login route loads.
//
//   npm run -w testserver build && node scripts/bench-login.mjs [--runs 10]
//   xvfb-run -a node scripts/bench-login.mjs --desktop [--runs 10]    (also in the desktop program)
//
// The web client is built into build/bench-login/web against a free loopback port (web/dist
// stays as it is); --desktop also builds the desktop program around it in build/bench-login/shell.
/* global window -- the page callbacks run in the page */
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { connectMainPage, median, startProgram, startServer, stopProgram } from './bench/desktopSession.mjs';
import { buildShellTarget } from './bench/desktopProgram.mjs';
import { freePort } from './bench/freePort.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const runsArg = process.argv.indexOf('--runs');
const RUNS = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 10;
const DESKTOP = process.argv.includes('--desktop');
if (!Number.isInteger(RUNS) || RUNS < 1) throw new Error('--runs needs a positive whole number');
if (DESKTOP && !process.env.DISPLAY) throw new Error('--desktop needs a display: run it under xvfb-run -a');
const TARGET_MS = 1500;
const TARGET_LOGIN_JS_GZIP = 300 * 1024;
const ACCOUNT = 'owner01';
const PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';
const WORK = join(root, 'build/bench-login');
const WEB_ROOT = join(WORK, 'web');

function run(command, args, cwd, env = {}) {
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

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Installed before any page script: when the login card and the layout first enter the document.
const OBSERVER = `(() => {
  const observer = new MutationObserver(() => {
    if (window.__cardAt === undefined && document.querySelector('.loginCard')) window.__cardAt = performance.now();
    if (window.__shellAt === undefined && document.querySelector('.agentShell')) window.__shellAt = performance.now();
  });
  observer.observe(document, { childList: true, subtree: true });
})();`;

// Switches to password mode, types the credentials the way React hears them, and submits.
const SUBMIT = (account, password) => `(async () => {
  const link = [...document.querySelectorAll('button')].find((button) => button.textContent === '账号密码登录');
  link.click();
  await new Promise((done) => setTimeout(done, 50));
  const type = (selector, value) => {
    const input = document.querySelector(selector);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  type('input[autocomplete=username]', ${JSON.stringify(account)});
  type('input[autocomplete=current-password]', ${JSON.stringify(password)});
  await new Promise((done) => setTimeout(done, 50));
  window.__submitAt = performance.now();
  document.querySelector('button[type=submit]').click();
})()`;

function report(label, runs) {
  const pick = (key) => runs.map((entry) => entry[key]);
  console.log(`${label}, ${runs.length} runs (median / worst, ms):`);
  for (const [text, key] of [
    ['opening #/login to the form', 'openToForm'],
    ['submit to the layout', 'submitToShell'],
    ['opening #/login to the layout', 'openToShell'],
  ]) {
    const values = pick(key);
    console.log(`  ${text.padEnd(32)} ${median(values).toFixed(0).padStart(6)} / ${Math.max(...values).toFixed(0)}`);
  }
  return median(pick('openToShell'));
}

const timings = ({ cardAt, shellAt, submitAt }) => ({
  openToForm: cardAt,
  submitToShell: shellAt - submitAt,
  // Without the benchmark's own typing between the form's appearance and the submit.
  openToShell: cardAt + (shellAt - submitAt),
});

/** Scripts and style sheets the login route loads, each with its gzip size. */
async function loginRouteBytes(browser, base) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const files = new Set();
  page.on('response', (response) => {
    const url = new URL(response.url());
    if (url.origin === base && /\.(js|css)$/.test(url.pathname)) files.add(url.pathname);
  });
  await page.goto(`${base}/#/login`);
  await page.locator('.loginCard').waitFor();
  await page.waitForLoadState('networkidle');
  const sizes = [];
  for (const path of files) {
    const bytes = await readFile(join(WEB_ROOT, path));
    sizes.push({ path, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
  }
  await context.close();
  return sizes.sort((a, b) => b.gzip - a.gzip);
}

/** One sign-in in a fresh browser profile. */
async function browserRun(browser, base) {
  const context = await browser.newContext();
  await context.addInitScript(OBSERVER);
  const page = await context.newPage();
  await page.goto(`${base}/#/login`);
  await page.waitForFunction(() => window.__cardAt !== undefined);
  await page.evaluate(SUBMIT(ACCOUNT, PASSWORD));
  await page.waitForFunction(() => window.__shellAt !== undefined);
  const marks = await page.evaluate(() => ({
    cardAt: window.__cardAt,
    shellAt: window.__shellAt,
    submitAt: window.__submitAt,
  }));
  await context.close();
  return timings(marks);
}

/** A plain CDP connection to the desktop program's main page. */
async function desktopRuns() {
  const shellBuild = join(WORK, 'shell');
  buildShellTarget(shellBuild, WEB_ROOT, 'velmora-desk');
  const profile = mkdtempSync(join(tmpdir(), 'velmora-bench-desktop-'));
  const debugPort = await freePort();
  const program = startProgram(join(shellBuild, 'bin/velmora-desk'), profile, debugPort);
  let page;
  try {
    page = await connectMainPage(debugPort);
    await page.send('Page.enable');
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: OBSERVER });
    const runs = [];
    for (let index = 0; index <= RUNS; index += 1) {
      await page.evaluate(
        `localStorage.removeItem('agent-token'); localStorage.removeItem('agent-profile'); location.hash = '#/login'; location.reload(); true`,
      );
      await sleep(50);
      await page.until('window.__cardAt !== undefined');
      await page.evaluate(SUBMIT(ACCOUNT, PASSWORD));
      await page.until('window.__shellAt !== undefined');
      const marks = await page.evaluate('({ cardAt: __cardAt, shellAt: __shellAt, submitAt: __submitAt })');
      if (index > 0) runs.push(timings(marks)); // the first run warms the program
    }
    return runs;
  } finally {
    page?.close();
    await stopProgram(program);
    rmSync(profile, { recursive: true, force: true });
  }
}

const port = await freePort();
let server;
let browser;
try {
  rmSync(WEB_ROOT, { recursive: true, force: true });
  await run('npx', ['vite', 'build', '--logLevel', 'error', '--outDir', WEB_ROOT, '--emptyOutDir'], join(root, 'web'), {
    VITE_ONDARO_API_BASE_URL: `http://127.0.0.1:${port}`,
  });
  server = await startServer(port, WEB_ROOT);
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update'],
  });
  const base = `http://127.0.0.1:${port}`;

  const files = await loginRouteBytes(browser, base);
  const sum = (list) => list.reduce((total, file) => total + file.gzip, 0);
  const js = sum(files.filter((file) => file.path.endsWith('.js')));
  const css = sum(files.filter((file) => file.path.endsWith('.css')));
  console.log('login route files (gzip):');
  for (const file of files) {
    console.log(`  ${file.path.padEnd(44)} ${kib(file.gzip).padStart(10)}  (${kib(file.raw)} raw)`);
  }
  const shellLoaded = files.some((file) => file.path.includes('AgentShell'));
  console.log(`JavaScript ${kib(js)}, CSS ${kib(css)}; the layout's code ${shellLoaded ? 'IS' : 'is not'} loaded`);

  await browserRun(browser, base); // warms the server and the disk cache
  const browserRuns = [];
  for (let index = 0; index < RUNS; index += 1) browserRuns.push(await browserRun(browser, base));
  report("Debian's Chromium, fresh profiles", browserRuns);
  let verdictMs;
  if (DESKTOP) verdictMs = report('the desktop program, reloads', await desktopRuns());
  const bytesMet = js < TARGET_LOGIN_JS_GZIP && !shellLoaded;
  console.log(
    `target: the login route under ${kib(TARGET_LOGIN_JS_GZIP)} of JavaScript: ${bytesMet ? 'met' : 'MISSED'}`,
  );
  if (verdictMs !== undefined) {
    console.log(`target: under ${TARGET_MS} ms in the desktop program: ${verdictMs < TARGET_MS ? 'met' : 'MISSED'}`);
  }
} finally {
  await browser?.close();
  server?.kill('SIGTERM');
}
