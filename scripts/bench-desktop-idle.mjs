#!/usr/bin/env node
// Benchmark in the desktop program's own engine (a script, not a test): the idle CPU of the
// sign-in page (its badges floating, then with every animation paused, then minimised and
// hidden) and of the signed-in program on each main route (shown, then minimised and hidden), and
// then a burst of 5,000 "presence.update" / "stats.update" frames applied in the signed-in layout.
// CPU is the program and its web processes together, in % of one core over 10 s windows, split
// by process kind; beside each shown page, what moved in it over 3 s (frames, timeouts, style
// and layout passes, main-thread time, running animations, a focused caret).
//
//   npm run -w testserver build && xvfb-run -a node scripts/bench-desktop-idle.mjs
//
// Under Xvfb it needs a window manager (openbox) and a tray (trayer): without a tray, closing
// the window ends the program instead of hiding it.
// Settings (environment): BENCH_WEB_TREE, a checkout whose web client is measured instead of this
// one (the shell is this one's); BENCH_SHELL_BUILD, the shell build folder (default
// build/bench-desktop/shell); BENCH_WINDOW_S, the length of a window in seconds (default 10);
// BENCH_ROUTES, the signed-in routes to measure, comma-separated (default all main routes);
// BENCH_SETTLE_S, the seconds a page is left alone before its first window and after the window
// is shown again (default 20: the engine's collection and compilation after a load, and the
// refreshes a page runs when it is shown again, last well over 5 s and are no idle cost).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { connectMainPage, startProgram, startServer, signInExpression, stopProgram } from './bench/desktopSession.mjs';
import { freePort } from './bench/freePort.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const WEB_TREE = resolve(process.env.BENCH_WEB_TREE ?? root);
const WORK = join(root, 'build/bench-desktop');
const WEB_ROOT = join(WORK, 'web');
const SHELL_BUILD = resolve(process.env.BENCH_SHELL_BUILD ?? join(WORK, 'shell'));
const WINDOW_S = Number(process.env.BENCH_WINDOW_S ?? 10);
const SETTLE_S = Number(process.env.BENCH_SETTLE_S ?? 20);
const ALL_ROUTES = [
  '/workbench',
  '/visitors',
  '/messages',
  '/customers',
  '/reports',
  '/monitor',
  '/tickets',
  '/agents',
];
const ROUTES = process.env.BENCH_ROUTES?.split(',') ?? ALL_ROUTES;
const BURST = 5000;
const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString());
if (!process.env.DISPLAY) throw new Error('needs a display: run it under xvfb-run -a');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function run(command, args, cwd, env = {}) {
  execFileSync(command, args, { cwd, env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'inherit'] });
}

/** The kind of a process of the program: the program itself, or its engine's process type. */
function processKind(pid, rootPid) {
  if (pid === rootPid) return 'program';
  try {
    const type = readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/);
    return type ? type[1] : 'other';
  } catch {
    return 'other';
  }
}

/** CPU seconds of each thread of a process, by "kind:thread name". */
function threadCpuSeconds(pid, kind, into) {
  let tasks = [];
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    return;
  }
  for (const task of tasks) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const key = `${kind}:${name}`;
      into.set(key, (into.get(key) ?? 0) + (Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS);
    } catch {
      // The thread ended while being read.
    }
  }
}

/** User plus system CPU seconds of a process and all its descendants, in all, by kind and by thread. */
function treeCpuSeconds(pid) {
  const children = new Map();
  const ticks = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // The process ended while being read.
    }
  }
  let total = 0;
  const byKind = new Map();
  const byThread = new Map();
  const pending = [pid];
  while (pending.length) {
    const next = pending.pop();
    const seconds = (ticks.get(next) ?? 0) / CLOCK_TICKS;
    total += seconds;
    const kind = processKind(next, pid);
    byKind.set(kind, (byKind.get(kind) ?? 0) + seconds);
    threadCpuSeconds(next, kind, byThread);
    pending.push(...(children.get(next) ?? []));
  }
  return { total, byKind, byThread };
}

async function cpuPercent(pid, label) {
  const before = treeCpuSeconds(pid);
  await sleep(WINDOW_S * 1000);
  const after = treeCpuSeconds(pid);
  const percentOf = (seconds) => (seconds / WINDOW_S) * 100;
  const percent = percentOf(after.total - before.total);
  const kinds = [...after.byKind]
    .map(([kind, seconds]) => [kind, percentOf(seconds - (before.byKind.get(kind) ?? 0))])
    .filter(([, share]) => share > 0)
    .map(([kind, share]) => `${kind} ${share.toFixed(1)}`)
    .join(', ');
  const threads = [...after.byThread]
    .map(([thread, seconds]) => [thread, percentOf(seconds - (before.byThread.get(thread) ?? 0))])
    .filter(([, share]) => share >= 0.1)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 6)
    .map(([thread, share]) => `${thread} ${share.toFixed(1)}`)
    .join(', ');
  console.log(`  ${label.padEnd(44)} ${percent.toFixed(2).padStart(7)} % of a core (${kinds})`);
  if (threads) console.log(`    busiest threads: ${threads}`);
  return percent;
}

// Before any page script: keeps the page's realtime socket within reach of the burst.
const KEEP_SOCKET = `(() => {
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) { super(...args); window.__benchSocket = this; }
  };
})();`;

// Each frame a task of its own, as frames from the network arrive; ends a frame after the last.
// Timing and long tasks count from the first frame: the task that queues the frames is the
// benchmark's own.
const PRESENCE_BURST = `new Promise((done) => {
  const socket = window.__benchSocket;
  const longTasks = [];
  const observer = new PerformanceObserver((list) => longTasks.push(...list.getEntries().map((entry) => entry.duration)));
  const channel = new MessageChannel();
  let sent = 0;
  let start = 0;
  channel.port1.onmessage = () => {
    if (sent === 0) {
      observer.observe({ entryTypes: ['longtask'] });
      start = performance.now();
    }
    const i = sent++;
    const frame = i % 2
      ? { type: 'stats.update', payload: { visitors: i % 50, queue: i % 7, activeConv: i % 11, onlineAgents: 3, totalAgents: 5 } }
      : { type: 'presence.update', payload: { id: 'agent-' + (i % 5), status: ['online', 'busy', 'away'][i % 3] } };
    socket.onmessage(new MessageEvent('message', { data: JSON.stringify(frame) }));
    if (sent === ${BURST}) {
      requestAnimationFrame(() => setTimeout(() => {
        const ms = performance.now() - start;
        setTimeout(() => { observer.disconnect(); done({ ms, longTasks }); }, 200);
      }, 0));
    }
  };
  for (let i = 0; i < ${BURST}; i += 1) channel.port2.postMessage(0);
})`;

// With reduced motion emulated as well, which also stills motion driven by script.
const PAUSE_ANIMATIONS = `(() => {
  const style = document.createElement('style');
  style.id = 'bench-paused';
  style.textContent = '*, *::before, *::after { animation-play-state: paused !important; }';
  document.head.append(style);
  return true;
})()`;

// What keeps a shown page busy at rest over 3 s: animation frames and timeouts asked for, the
// animations running, and the style and layout passes the engine counted.
const WHAT_MOVES = `(async () => {
  const counts = { frames: 0, timeouts: 0 };
  const frame = window.requestAnimationFrame;
  const timeout = window.setTimeout;
  window.requestAnimationFrame = (run) => { counts.frames += 1; return frame.call(window, run); };
  window.setTimeout = (run, ms, ...rest) => { counts.timeouts += 1; return timeout.call(window, run, ms, ...rest); };
  await new Promise((done) => timeout(done, 3000));
  window.requestAnimationFrame = frame;
  window.setTimeout = timeout;
  const running = document.getAnimations().filter((animation) => animation.playState === 'running');
  const names = running.map((animation) => {
    const target = animation.effect?.target;
    const where = target ? String(target.className?.baseVal ?? target.className ?? target.tagName).split(' ')[0] : '';
    return (animation.animationName || animation.transitionProperty || 'script') + ' on ' + where;
  });
  const focused = document.activeElement;
  const focus = focused && focused !== document.body ? focused.tagName.toLowerCase() + (focused.isContentEditable || /^(INPUT|TEXTAREA)$/.test(focused.tagName) ? ' (a caret)' : '') : 'none';
  return { ...counts, animations: [...new Set(names)].slice(0, 6), focus };
})()`;

async function whatMoves(page, label) {
  const metrics = async () =>
    Object.fromEntries(
      (await page.send('Performance.getMetrics')).result.metrics.map(({ name, value }) => [name, value]),
    );
  const before = await metrics();
  const moving = await page.evaluate(WHAT_MOVES);
  const after = await metrics();
  const delta = (name) => (after[name] ?? 0) - (before[name] ?? 0);
  console.log(
    `    ${label}: in 3 s ${moving.frames} animation frames, ${moving.timeouts} timeouts, ` +
      `${delta('RecalcStyleCount')} style and ${delta('LayoutCount')} layout passes, ` +
      `${(delta('TaskDuration') * 1000).toFixed(0)} ms of main-thread tasks (${(delta('ScriptDuration') * 1000).toFixed(0)} ms script); ` +
      `running: ${moving.animations.join(', ') || 'none'}; focus: ${moving.focus}`,
  );
}

/** The program's top-level window as the window manager lists it, if it is mapped. */
function managedWindow(pid) {
  const line = execFileSync('wmctrl', ['-lp'], { encoding: 'utf8' })
    .split('\n')
    .find((entry) => entry.split(/\s+/)[2] === String(pid));
  return line?.split(/\s+/)[0];
}

async function idleStates(page, program, label, paused = false) {
  const window = managedWindow(program.child.pid);
  if (!window) throw new Error('the program has no managed window');
  const pid = program.child.pid;
  await cpuPercent(pid, `${label}, shown`);
  await whatMoves(page, label);
  if (paused) {
    await page.send('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-reduced-motion', value: 'reduce' }] });
    await page.evaluate(PAUSE_ANIMATIONS);
    await sleep(1000);
    await cpuPercent(pid, `${label}, animations paused, shown`);
    await page.evaluate(`document.getElementById('bench-paused').remove(); true`);
    await page.send('Emulation.setEmulatedMedia', { features: [] });
    await sleep(1000);
  }
  execFileSync('xdotool', ['windowminimize', window]);
  await sleep(1500);
  await cpuPercent(pid, `${label}, minimised (page ${await page.evaluate('document.visibilityState')})`);
  await program.bringForward();
  await sleep(SETTLE_S * 1000); // the page's refreshes on its return settle
  execFileSync('wmctrl', ['-ic', window]); // a close request only hides the window
  await sleep(1500);
  await cpuPercent(pid, `${label}, hidden (page ${await page.evaluate('document.visibilityState')})`);
  await program.bringForward();
  await sleep(SETTLE_S * 1000); // the page's refreshes on its return settle
}

/** What the focused composer's blinking caret costs: the shown workbench without its focus, then with it again. */
async function composerCaret(page, pid) {
  const blurred = await page.evaluate(
    `(() => { const focused = document.activeElement; if (!focused?.isContentEditable) return false; window.__benchFocused = focused; focused.blur(); return true; })()`,
  );
  if (!blurred) return console.log('  /workbench: no focused composer to compare with');
  await sleep(1000);
  await cpuPercent(pid, '/workbench, composer not focused, shown');
  await page.evaluate(`window.__benchFocused.focus(); delete window.__benchFocused; true`);
  await sleep(1000);
  await cpuPercent(pid, '/workbench, composer focused again, shown');
}

const port = await freePort();
let server;
let program;
let page;
const profile = mkdtempSync(join(tmpdir(), 'velmora-bench-idle-'));
try {
  rmSync(WEB_ROOT, { recursive: true, force: true });
  run('npx', ['vite', 'build', '--logLevel', 'error', '--outDir', WEB_ROOT, '--emptyOutDir'], join(WEB_TREE, 'web'), {
    VITE_ONDARO_API_BASE_URL: `http://127.0.0.1:${port}`,
  });
  run(
    'cmake',
    [
      '-S',
      join(root, 'shell'),
      '-B',
      SHELL_BUILD,
      '-G',
      'Ninja',
      '-DCMAKE_BUILD_TYPE=RelWithDebInfo',
      `-DVELMORA_WEB_DIST=${WEB_ROOT}`,
      '-DVELMORA_BUILD_TESTS=OFF',
    ],
    root,
  );
  run('ninja', ['-j2', '-C', SHELL_BUILD, 'velmora-desk'], root);
  server = await startServer(port, WEB_ROOT);
  const debugPort = await freePort();
  program = startProgram(join(SHELL_BUILD, 'bin/velmora-desk'), profile, debugPort);
  page = await connectMainPage(debugPort);
  await page.send('Page.enable');
  await page.send('Performance.enable');
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: KEEP_SOCKET });
  await page.evaluate(`location.hash = '#/login'; location.reload(); true`);
  await sleep(500);
  await page.until(`!!document.querySelector('.loginCard')`);
  await sleep(SETTLE_S * 1000); // start-up work settles

  console.log(`the sign-in page, ${WINDOW_S} s windows after ${SETTLE_S} s at rest:`);
  await idleStates(page, program, 'sign-in, badges floating', true);

  await page.evaluate(signInExpression('owner01'));
  await page.until(`!!document.querySelector('.agentShell')`);
  await page.until(`!!window.__benchSocket && window.__benchSocket.readyState === 1`);
  await sleep(3000);

  console.log(`signed in and idle, ${WINDOW_S} s windows after ${SETTLE_S} s at rest:`);
  for (const route of ROUTES) {
    await page.evaluate(`location.hash = '#${route}'; true`);
    await sleep(SETTLE_S * 1000); // the route has loaded and its first renders are collected
    await idleStates(page, program, route);
    if (route === '/workbench') await composerCaret(page, program.child.pid);
  }
  console.log('targets: sign-in shown <= 2 % and nothing hidden; signed in < 1 % shown, < 0.5 % hidden');
  // After the idle windows, so that the burst's garbage is not collected in them.
  await page.evaluate(`location.hash = '#/workbench'; true`);
  await sleep(3000);
  const burst = await page.evaluate(PRESENCE_BURST);
  const worst = Math.max(0, ...burst.longTasks);
  console.log(
    `presence burst: ${BURST} frames in ${burst.ms.toFixed(0)} ms = ${((BURST / burst.ms) * 1000).toFixed(0)} frames/s; ` +
      `${burst.longTasks.length} long tasks, the longest ${worst.toFixed(0)} ms (targets >= 5000 frames/s, none over 50 ms)`,
  );
} finally {
  page?.close();
  await stopProgram(program);
  server?.kill('SIGTERM');
  rmSync(profile, { recursive: true, force: true });
}
