#!/usr/bin/env node
// Benchmark in the desktop program's own engine (a script, not a test): switching conversations in
// the real workbench (list, thread, composer and detail panel together). Signed in with 8
// conversations of 30 visitor messages each, it clicks rows through the engine's input (a real
// click at the row's place) and times each click from its input event to the animation frame after
// the one in which the thread first shows the clicked conversation (its newest message drawn). The
// floor is the same measure for a click on the row already open: what a click costs the engine
// when nothing changes. Long tasks (over 50 ms) are counted per switch, up to the next click.
//   - the first visit of each conversation (not loaded yet): does the first frame after the click
//     show the row selected and the thread's place (its title), and the switch's long tasks;
//   - 16 switches among held conversations, each followed by a re-click of the open row.
// Prints the median, min and max switch, the floor, the median less the floor and the switches
// holding a task over 50 ms, against the goals (within 40 ms of the floor, at most 2 of 16).
//
//   npm run -w testserver build && xvfb-run -a -s "-screen 0 1920x1080x24" node scripts/bench-workbench-switch.mjs
//
// --profile FILE records the engine's CPU profile of the 16 switches there (and of the sign-in to
// the settled workbench in FILE.sign-in) and prints their heaviest functions
// (scripts/bench/profileSummary.mjs); --unminified builds the client without minification, so that
// the profile names the functions. --renders prints, for 4 more switches, the components React drew
// at a switch (mounted anew or drawn again, with the time of their own renders from React's
// profiling build, which the client is built with then), the props that changed for those drawn
// again, and the last switch's commits with what each drew, counted through React's commit hook
// (the switch times are not comparable then: counting walks the whole tree at each commit; use it
// with --unminified for the components' names). --trace FILE records the engine's
// trace of 6 more switches and re-clicks there and prints the main thread's time inside a switch
// and inside a re-click by trace event (script, style, layout, paint...), from the press to the
// measure's end, and how busy the page process's other threads (raster, compositor) were. BENCH_SHELL_BUILD: a shell
// build folder to reuse (only the embedded client is built again); BENCH_WEB_TREE: a checkout whose
// web client is measured instead of this one. Before the switches it prints the long tasks from the
// sign-in to the settled workbench (the first render of the workbench among them).
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  click,
  control,
  longTaskObserver,
  median,
  runDesktopBench,
  signInExpression,
} from './bench/desktopSession.mjs';
import { RENDER_HOOK } from './bench/reactRenders.mjs';
import {
  heaviestCallers,
  mainThreadSplit,
  markedWindows,
  recordTrace,
  sampledFunctions,
  threadTimes,
} from './bench/traceTimeline.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const CONVERSATIONS = 8;
const MESSAGES = 30;
const SWITCHES = 16;
const LONG_TASK_MS = 50;
// After a click, before the next: the switch's own later work (its newest page, read marks) is done.
const SETTLE_MS = 1200;
const AGENT = { account: 'agent04', id: 'a-1004' };
const profileArgument = process.argv.indexOf('--profile');
const profilePath = profileArgument > 0 ? resolve(process.argv[profileArgument + 1]) : undefined;
const traceArgument = process.argv.indexOf('--trace');
const tracePath = traceArgument > 0 ? resolve(process.argv[traceArgument + 1]) : undefined;
const unminified = process.argv.includes('--unminified');
const countRenders = process.argv.includes('--renders');
if (!process.env.DISPLAY) throw new Error('needs a display: run it under xvfb-run -a');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const visitorName = (index) => `切换访客${index + 1}`;
const messageText = (index, number) => `会话${index + 1} 第${number}条：您好，我想问一下订单什么时候发货？`;

/** The agent's 8 conversations, each with 30 visitor messages, the newest last. */
async function seed(base) {
  await control(base, 'simulator', { enabled: false });
  for (let index = 0; index < CONVERSATIONS; index += 1) {
    const conversation = await control(base, 'visitors/arrive', { name: visitorName(index) });
    await control(base, `conversations/${conversation.id}/assign`, { agentId: AGENT.id });
    for (let number = 1; number <= MESSAGES; number += 1) {
      await control(base, `conversations/${conversation.id}/visitor-message`, { content: messageText(index, number) });
    }
  }
}

// In the page: long tasks as they come, and the time of the last pointer press, marked for a trace
// as "<kind>-down" (the kind of click armed).
const INSTALL = `(() => {
  const bench = { tasks: [], down: 0, kind: 'switch' };
  window.__switchBench = bench;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) bench.tasks.push({ start: entry.startTime, ms: entry.duration });
  }).observe({ entryTypes: ['longtask'] });
  addEventListener('pointerdown', (event) => {
    bench.down = event.timeStamp;
    performance.mark(bench.kind + '-down');
  }, true);
  return true;
})()`;

// Before any page script: the long tasks from the page's start, for those of the sign-in.
const START_TASKS = longTaskObserver('__startTasks');

const rowOf = (index) =>
  `[...document.querySelectorAll('.sidePanel [data-list-key^="visitor:"]')].find((row) => row.querySelector('.convName')?.textContent === ${JSON.stringify(visitorName(index))})`;

/**
 * Arms the measure of the next click on row `index`: at the first frame after the click, whether
 * the row is selected and the thread's title names its visitor; at each frame, whether the thread
 * shows its newest message; the frame after the one that does ends the measure (marked
 * "<kind>-end").
 */
const arm = (index, kind) => `(() => {
  const bench = window.__switchBench;
  bench.kind = ${JSON.stringify(kind)};
  const name = ${JSON.stringify(visitorName(index))};
  const newest = ${JSON.stringify(messageText(index, MESSAGES))};
  bench.result = new Promise((done) => {
    addEventListener('click', () => {
      const first = {};
      let frames = 0;
      const frame = () => {
        frames += 1;
        if (frames === 1) {
          first.rowSelected = !!${rowOf(index)}?.className.includes('convItemActive');
          first.threadPlace = !!document.querySelector('main .chatTitle')?.textContent.includes(name);
        }
        if (!document.querySelector('main .chatBody')?.textContent.includes(newest)) return requestAnimationFrame(frame);
        requestAnimationFrame(() => {
          performance.mark(bench.kind + '-end');
          done({ down: bench.down, end: performance.now(), frames, ...first });
        });
      };
      requestAnimationFrame(frame);
    }, { capture: true, once: true });
  });
  const box = ${rowOf(index)}.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
})()`;

async function startProfile(page) {
  await page.send('Profiler.enable');
  await page.send('Profiler.setSamplingInterval', { interval: 200 });
  await page.send('Profiler.start');
}

async function stopProfile(page, file) {
  const { result } = await page.send('Profiler.stop');
  writeFileSync(file, JSON.stringify(result.profile));
}

/**
 * Clicks row `index` and measures it; the long tasks from its press until the page settled. `kind`:
 * "switch", or "floor" for a click on the open row.
 */
async function measuredClick(page, index, kind = 'switch') {
  await click(page, await page.evaluate(arm(index, kind)));
  const result = await page.evaluate('window.__switchBench.result');
  await sleep(SETTLE_MS);
  const tasks = await page.evaluate(
    `window.__switchBench.tasks.filter((task) => task.start + task.ms >= ${result.down}).map((task) => task.ms)`,
  );
  await page.evaluate('window.__switchBench.tasks = []; true');
  return { ms: result.end - result.down, ...result, longest: Math.max(0, ...tasks), tasks: tasks.length };
}

const ms = (value) => `${value.toFixed(1)} ms`;

/** 6 switches and re-clicks in the engine's trace, and the main thread's time in each kind of click. */
async function traceSwitches(page) {
  const events = await recordTrace(page, async () => {
    for (let index = 0; index < 6; index += 1) {
      const target = (index * 3 + 2) % CONVERSATIONS;
      await measuredClick(page, target);
      await measuredClick(page, target, 'floor');
    }
  });
  writeFileSync(tracePath, JSON.stringify({ traceEvents: events }));
  console.log(`trace of 6 switches and re-clicks in ${tracePath}; the main thread's time in a click, by event:`);
  for (const kind of ['switch', 'floor']) {
    const { thread, windows } = markedWindows(events, `${kind}-down`, `${kind}-end`);
    const split = mainThreadSplit(events, thread, windows);
    const span = windows.reduce((sum, window) => sum + window.end - window.start, 0) / windows.length / 1000;
    console.log(
      `  ${kind === 'switch' ? 'a switch' : 'a re-click'} (${windows.length} traced, ${ms(span)} on average):`,
    );
    for (const [name, value] of split.slice(0, 25)) console.log(`    ${value.toFixed(1).padStart(7)} ms  ${name}`);
    const threads = threadTimes(events, thread, windows);
    console.log(
      `  the page process's threads, busy: ${threads.map(([name, value]) => `${name} ${ms(value)}`).join(', ')}`,
    );
    if (kind === 'floor') continue;
    const row = ([name, self, total]) => `    ${self.toFixed(1).padStart(7)} ${total.toFixed(1).padStart(7)}  ${name}`;
    console.log('  its sampled functions, self and total ms, by self:');
    for (const entry of sampledFunctions(events, thread, windows).slice(0, 30)) console.log(row(entry));
    console.log('  by total:');
    for (const entry of heaviestCallers(events, thread, windows).slice(0, 40)) console.log(row(entry));
  }
}

/** From the sign-in to the settled workbench, the first visits, the switches and what the options ask. */
async function run({ page }) {
  await page.send('Page.enable');
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: START_TASKS });
  if (countRenders) await page.send('Page.addScriptToEvaluateOnNewDocument', { source: RENDER_HOOK });
  await page.evaluate(`location.hash = '#/login'; location.reload(); true`);
  await sleep(500);
  await page.until(`!!document.querySelector('.loginCard')`);
  if (profilePath) await startProfile(page);
  const signInAt = await page.evaluate('performance.now()');
  await page.evaluate(signInExpression(AGENT.account));
  await page.until(`!!document.querySelector('.agentShell')`);
  await page.evaluate(`location.hash = '#/workbench'; true`);
  await page.until(`document.querySelectorAll('.sidePanel [data-list-key^="visitor:"]').length === ${CONVERSATIONS}`);
  await page.until(`!!document.querySelector('main .chatBody')`);
  await sleep(5000); // the first render's collection and the page's start-up loads settle
  const signInTasks = await page.evaluate(
    `window.__startTasks.filter((task) => task.start >= ${signInAt}).map((task) => Math.round(task.ms))`,
  );
  if (profilePath) await stopProfile(page, `${profilePath}.sign-in`);
  await page.evaluate(INSTALL);

  const opened = await page.evaluate(`document.querySelector('main .chatTitle')?.textContent ?? ''`);
  console.log(
    `${CONVERSATIONS} conversations of ${MESSAGES} visitor messages, ${unminified ? 'unminified' : 'minified'} client`,
  );
  if (countRenders) console.log('(the times below include the counting of renders: compare them only with each other)');
  console.log('first visits (conversations not loaded yet):');
  for (let index = 0; index < CONVERSATIONS; index += 1) {
    if (opened.includes(visitorName(index))) continue;
    const visit = await measuredClick(page, index);
    console.log(
      `  ${visitorName(index)}: ${ms(visit.ms)}, first frame: row selected ${visit.rowSelected}, ` +
        `thread's place ${visit.threadPlace}; longest task ${ms(visit.longest)} (${visit.tasks} over ${LONG_TASK_MS} ms)`,
    );
  }

  console.log(
    `sign-in to the settled workbench: ${signInTasks.filter((ms) => ms > LONG_TASK_MS).length} tasks over ` +
      `${LONG_TASK_MS} ms (each: ${signInTasks.join(', ') || 'none'} ms)`,
  );
  if (profilePath) await startProfile(page);
  const switches = [];
  const floors = [];
  for (let index = 0; index < SWITCHES; index += 1) {
    // Every other row in turn, so that no switch goes to the row next to the last.
    const target = (index * 3 + 1) % CONVERSATIONS;
    switches.push(await measuredClick(page, target));
    floors.push(await measuredClick(page, target, 'floor'));
  }
  if (profilePath) await stopProfile(page, profilePath);

  const times = switches.map((entry) => entry.ms);
  const floor = median(floors.map((entry) => entry.ms));
  const withLongTask = switches.filter((entry) => entry.longest > LONG_TASK_MS);
  console.log(`${SWITCHES} switches among held conversations:`);
  console.log(`  each: ${times.map((value) => value.toFixed(0)).join(', ')} ms`);
  console.log(`  median ${ms(median(times))} (min ${ms(Math.min(...times))}, max ${ms(Math.max(...times))})`);
  console.log(`  floor (a click on the open row) median ${ms(floor)}`);
  console.log(`  median less the floor ${ms(median(times) - floor)} (goal: within 40 ms)`);
  console.log(
    `  switches with a task over ${LONG_TASK_MS} ms: ${withLongTask.length} of ${SWITCHES} ` +
      `(longest ${ms(Math.max(0, ...switches.map((entry) => entry.longest)))}; goal: at most 2)`,
  );
  if (countRenders) {
    await page.evaluate('window.__renders = new Map(); window.__commits = []; window.__changedProps = new Map(); true');
    for (let index = 0; index < 3; index += 1) await measuredClick(page, (index * 3 + 2) % CONVERSATIONS);
    await page.evaluate('window.__commits = []; true');
    await measuredClick(page, 3);
    const counts = await page.evaluate(
      `[...window.__renders].map(([name, entry]) => [name, entry.mounted / 4, entry.drawn / 4, entry.ms / 4]).sort((a, b) => b[3] - a[3])`,
    );
    console.log("components drawn at a switch (a switch on average: mounted anew, drawn again, the renders' own ms):");
    for (const [name, mounted, drawn, own] of counts.slice(0, 60))
      console.log(
        `  ${String(mounted).padStart(6)} ${String(drawn).padStart(6)} ${own.toFixed(2).padStart(6)}  ${name}`,
      );
    const changed = await page.evaluate(`[...window.__changedProps].sort((a, b) => b[1] - a[1]).slice(0, 40)`);
    console.log('components drawn again with new props, by the props that changed (a switch on average):');
    for (const [what, count] of changed) console.log(`  ${String(count / 4).padStart(6)}  ${what}`);
    const commits = await page.evaluate('window.__commits');
    console.log(
      `the commits of the last switch (${commits.length}), each with its components drawn and the most drawn:`,
    );
    for (const commit of commits)
      console.log(
        `  ${String(commit.drawn).padStart(5)}  ${commit.top.map(([name, count]) => `${name} ${count}`).join(', ')}`,
      );
  }
  if (tracePath) await traceSwitches(page);
  if (profilePath) {
    for (const [what, file] of [
      [`the ${SWITCHES} switches and re-clicks`, profilePath],
      ['the sign-in to the settled workbench', `${profilePath}.sign-in`],
    ]) {
      console.log(`profile of ${what}, in ${file}:`);
      execFileSync(process.execPath, [join(root, 'scripts/bench/profileSummary.mjs'), file, '--top', '30'], {
        stdio: 'inherit',
      });
    }
  }
}

await runDesktopBench({
  name: 'bench-workbench-switch',
  viteArgs: unminified ? ['--minify', 'false'] : [],
  // React's profiling build times each component for the count of renders.
  webEnv: countRenders ? { VELMORA_REACT_PROFILING: '1' } : {},
  seed,
  run,
});
