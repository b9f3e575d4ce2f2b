#!/usr/bin/env node
// Benchmark (a script, not a test): a working day in one run. The real desktop program, signed in
// as one agent, and a colleague in Chromium take the visitor traffic of an 8-hour shift compressed
// into about 15 minutes (over 20,000 visitor messages in 300 conversations) while the test server
// drops and stalls the program's socket, withholds some send answers and restarts once from its
// state file; the window is hidden, minimised and shown, the status changed from the tray. It
// prints the day's report: what was lost (nothing may be), the PSS of the program and its web
// processes each minute, the page's heap after forced collections, the longest main-thread task,
// the bridge's round trips and the idle CPU with the window hidden, and the timeline of the page's
// long tasks (over 50 ms): the moment of each and what the day was doing then (switches, replies,
// reconnects, the restart, window rounds, page visits), counted by activity, beside the day's events.
//
//   npm run -w testserver build && xvfb-run -a -s "-screen 0 1920x1080x24" node scripts/bench-working-day.mjs
//
// VELMORA_WORKING_DAY_MINUTES=5 runs the shift's first five minutes (the same pace, its share of
// the conversations and faults); VELMORA_DAY_ENGINE_FLAGS gives the program's engine Chromium
// switches (QTWEBENGINE_CHROMIUM_FLAGS), to compare their effect.
//
// The run is tests/desktop/workingDay.test.ts with the shift's figures (the suite runs it with a
// two-minute form's). It builds the web client against a free port (with the test hooks, as the
// suites do) and the program into build/bench-working-day; under Xvfb it starts openbox and a tray
// (trayer) itself when the display has no window manager.
import { execFileSync, spawn } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildDesktopProgram } from './bench/desktopProgram.mjs';
import { freePort } from './bench/freePort.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const WORK = join(root, 'build/bench-working-day');
const WEB_ROOT = join(WORK, 'web');
// BENCH_SHELL_BUILD: a shell build folder to reuse (only the embedded client is built again);
// BENCH_WEB_TREE: a checkout whose web client is measured instead of this one (a pair of days).
const SHELL_BUILD = resolve(process.env.BENCH_SHELL_BUILD ?? join(WORK, 'shell'));
const WEB_TREE = resolve(process.env.BENCH_WEB_TREE ?? root);
if (!process.env.DISPLAY) throw new Error('needs a display: run it under xvfb-run -a');

const hasWindowManager = () => {
  try {
    execFileSync('wmctrl', ['-m'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
};

const port = await freePort();
const program = buildDesktopProgram({
  port,
  webRoot: WEB_ROOT,
  shellBuild: SHELL_BUILD,
  webTree: WEB_TREE,
  webEnv: { VITE_VELMORA_TEST_HOOKS: '1' },
});

const helpers = [];
if (!hasWindowManager()) {
  helpers.push(spawn('openbox', [], { stdio: 'ignore' }));
  helpers.push(
    spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '24'], {
      stdio: 'ignore',
    }),
  );
  for (let attempt = 0; attempt < 100 && !hasWindowManager(); attempt += 1)
    await new Promise((done) => setTimeout(done, 100));
}
try {
  const code = await new Promise((done) => {
    const vitest = spawn(
      'npx',
      ['vitest', 'run', '--config', 'tests/desktop/vitest.config.ts', 'desktop/workingDay.test.ts'],
      {
        cwd: root,
        stdio: 'inherit',
        env: {
          ...process.env,
          VELMORA_WORKING_DAY: 'shift',
          VELMORA_TEST_API_PORT: String(port),
          VELMORA_TEST_WEB_ROOT: WEB_ROOT,
          VELMORA_DESK_EXE: program,
        },
      },
    );
    vitest.once('exit', done);
  });
  process.exitCode = code ?? 1;
} finally {
  for (const helper of helpers) helper.kill('SIGTERM');
}
