#!/usr/bin/env node
// Benchmark in the desktop program's own engine (a script, not a test): the workbench under the
// working day's visitor traffic. Signed in with 30 open conversations of 75 messages, one of them
// open, the test server's control API writes about 24 visitor messages a second into them (some
// into the open one) with the visitors' typing previews between, while the agent types a reply
// into the open conversation and sends it now and then; then the socket is stalled and dropped
// under the same traffic, and the program catches up. Prints, for each phase (the traffic, the
// replies inside it, the catch-up), the main thread's tasks over 50 ms: their count, the longest,
// and how many seconds of the phase held one.
//
//   npm run -w testserver build && xvfb-run -a -s "-screen 0 1920x1080x24" node scripts/bench-workbench-traffic.mjs
//
// --seconds N: the traffic's length before the catch-up (30 by default). The traffic is traced in
// any case, for the main thread's busy time a second and its tasks by length (over 16, 33 and
// 50 ms); --trace FILE keeps that trace there and prints the main thread's time a second by trace
// event (script, style, layout, paint, collection...) and the sampled functions, by their own time
// and by their total; --unminified builds the client without minification, so that the samples
// name the functions. --renders counts instead, through React's commit hook, the components drawn
// (mounted anew or drawn again) a second of traffic, a key typed into the composer and at a send
// (with --unminified for the components' names; no times then: the counting walks the whole tree
// at each commit). BENCH_SHELL_BUILD: a shell build folder to reuse (only the embedded client is
// built again); BENCH_WEB_TREE: a checkout whose web client is measured instead of this one.
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { click, control, longTaskObserver, runDesktopBench, signInExpression } from './bench/desktopSession.mjs';
import { RENDER_HOOK } from './bench/reactRenders.mjs';
import {
  heaviestCallers,
  mainThreadSplit,
  markedWindows,
  recordTrace,
  sampledFunctions,
} from './bench/traceTimeline.mjs';

const CONVERSATIONS = 30;
const HISTORY = 70;
const VISITOR_MESSAGES = 5;
const ROUND_MS = 250;
// A round's visitor messages and typing previews: about 24 messages a second, as in the day.
const MESSAGES_A_ROUND = 6;
const PREVIEWS_A_ROUND = 3;
// One message in this many goes to the open conversation.
const OPEN_SHARE = 8;
const REPLY_EVERY_MS = 6000;
const KEY_MS = 60;
const LONG_TASK_MS = 50;
const AGENT = { account: 'agent04', id: 'a-1004' };
const argument = (name) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
};
const SECONDS = Number(argument('--seconds') ?? 30);
const tracePath = argument('--trace') && resolve(argument('--trace'));
const unminified = process.argv.includes('--unminified');
const countRendering = process.argv.includes('--renders');
if (!process.env.DISPLAY) throw new Error('needs a display: run it under xvfb-run -a');

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const visitorName = (index) => `流量访客${index + 1}`;
// The simulator's own random source (mulberry32): every run sends the same traffic.
function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = seededRandom(47);

/** The agent's conversations, each with its history and a few visitor messages; their ids, the newest first. */
async function seed(base) {
  await control(base, 'simulator', { enabled: false });
  const ids = [];
  for (let index = 0; index < CONVERSATIONS; index += 1) {
    const conversation = await control(base, 'visitors/arrive', { name: visitorName(index) });
    await control(base, `conversations/${conversation.id}/assign`, { agentId: AGENT.id });
    await control(base, `conversations/${conversation.id}/older-messages`, { count: HISTORY });
    for (let number = 1; number <= VISITOR_MESSAGES; number += 1)
      await control(base, `conversations/${conversation.id}/visitor-message`, { content: `您好，第${number}个问题` });
    ids.unshift(conversation.id);
  }
  return ids;
}

/** Visitor messages and typing previews at the day's rate until `stop()`; the count of messages written. */
function startTraffic(base, ids, openId) {
  let stopped = false;
  let written = 0;
  const pick = () => ids[Math.floor(random() * ids.length)];
  const message = (id) =>
    control(base, `conversations/${id}/visitor-message`, {
      content: `访客的问题 ${written + 1}：这个订单什么时候能发货？`,
    })
      .then(() => (written += 1))
      .catch(() => undefined); // a conversation the agent closed meanwhile
  const preview = (id) =>
    control(base, `conversations/${id}/visitor-typing`, { content: '请问'.repeat(1 + Math.floor(random() * 4)) }).catch(
      () => undefined,
    );
  const running = (async () => {
    while (!stopped) {
      const round = [];
      for (let count = 0; count < MESSAGES_A_ROUND; count += 1)
        round.push(message(Math.floor(random() * OPEN_SHARE) === 0 ? openId : pick()));
      for (let count = 0; count < PREVIEWS_A_ROUND; count += 1) round.push(preview(pick()));
      await Promise.all([...round, sleep(ROUND_MS)]);
    }
  })();
  return {
    stop: async () => {
      stopped = true;
      await running;
      return written;
    },
  };
}

const EDITOR = `[role=textbox][aria-label="消息输入框"]`;

/** Clicks into the open conversation's composer and types `text` key by key. */
async function typeText(page, text) {
  const box = await page.evaluate(`(() => {
    const box = document.querySelector('${EDITOR}').getBoundingClientRect();
    return { x: box.left + 20, y: box.top + box.height / 2 };
  })()`);
  await click(page, box);
  for (const character of text) {
    await page.send('Input.insertText', { text: character });
    await sleep(KEY_MS);
  }
}

/** Sends what the composer holds with Enter; resolves once the thread shows `text` and the send had its time to be confirmed. */
async function sendTyped(page, text) {
  const enter = { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, nativeVirtualKeyCode: 13 };
  await page.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...enter });
  await page.send('Input.dispatchKeyEvent', { type: 'char', text: '\r', ...enter });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...enter });
  await page.until(
    `[...document.querySelectorAll('main .chatBody')].some((body) => body.textContent.includes(${JSON.stringify(text)}))`,
  );
  await sleep(1000); // the send's confirmation
}

/** A reply typed and sent, marked "reply-start"/"reply-end". */
async function reply(page, text) {
  await page.evaluate(`performance.mark('reply-start'); true`);
  await typeText(page, text);
  await sendTyped(page, text);
  await page.evaluate(`performance.mark('reply-end'); true`);
}

/** The long tasks from the page's time `from` to `to` (now when none), gathered by the observer. */
async function tasksBetween(page, from, to) {
  return page.evaluate(
    `window.__trafficTasks.filter((task) => task.start + task.ms >= ${from} && task.start <= ${to ?? 'performance.now()'})`,
  );
}

const ms = (value) => `${value.toFixed(1)} ms`;

function printTasks(what, tasks, seconds) {
  const long = tasks.filter((task) => task.ms > LONG_TASK_MS);
  const secondsHolding = new Set(long.map((task) => Math.floor(task.start / 1000))).size;
  console.log(
    `${what}: ${long.length} tasks over ${LONG_TASK_MS} ms (${(long.length / seconds).toFixed(2)} a second; ` +
      `longest ${ms(Math.max(0, ...long.map((task) => task.ms)))}); ${secondsHolding} of ${Math.round(seconds)} s hold one`,
  );
  if (long.length) console.log(`  each: ${long.map((task) => Math.round(task.ms)).join(', ')} ms`);
}

/** The traffic phase, with the replies inside it; the page's time it began and ended, and the replies' spans. */
async function trafficPhase(page, base, ids) {
  const [from] = await Promise.all([page.evaluate(`performance.mark('traffic-start'); performance.now()`)]);
  const traffic = startTraffic(base, ids, ids[0]);
  const replies = [];
  let number = 0;
  const endAt = Date.now() + SECONDS * 1000;
  while (Date.now() + REPLY_EVERY_MS < endAt) {
    await sleep(REPLY_EVERY_MS / 2);
    const start = await page.evaluate('performance.now()');
    number += 1;
    await reply(page, `好的，马上为您查询 ${number}`);
    replies.push({ start, end: await page.evaluate('performance.now()') });
  }
  await sleep(Math.max(0, endAt - Date.now()));
  const to = await page.evaluate(`performance.mark('traffic-end'); performance.now()`);
  const written = await traffic.stop();
  return { from, to, written, replies };
}

/** The socket stalled, then dropped, under traffic; the page's time from the stall to 10 s after the new connection. */
async function catchUpPhase(page, base, ids) {
  const connections = async () =>
    (await control(base, 'realtime/connections', undefined, 'GET'))
      .filter((entry) => entry.agentId === AGENT.id && entry.open)
      .map((entry) => entry.id);
  const before = new Set(await connections());
  const traffic = startTraffic(base, ids, ids[0]);
  const from = await page.evaluate('performance.now()');
  await control(base, 'realtime/stall', { agentId: AGENT.id, stalled: true });
  await sleep(8000);
  await control(base, 'realtime/drop', { agentId: AGENT.id });
  const deadline = Date.now() + 90_000;
  while (!(await connections()).some((id) => !before.has(id))) {
    if (Date.now() > deadline) throw new Error('the program did not connect again');
    await sleep(250);
  }
  await sleep(10_000);
  const to = await page.evaluate('performance.now()');
  await traffic.stop();
  return { from, to };
}

/** The traffic phase's main-thread tasks in the trace: its busy time a second and the tasks by length. */
function printTaskSizes(events) {
  const { thread, windows } = markedWindows(events, 'traffic-start', 'traffic-end');
  const [span] = windows;
  const lengths = events
    .filter(
      (event) =>
        event.ph === 'X' &&
        event.name === 'ThreadControllerImpl::RunTask' &&
        event.pid === thread.pid &&
        event.tid === thread.tid &&
        event.ts >= span.start &&
        event.ts < span.end,
    )
    .map((event) => event.dur / 1000);
  const seconds = (span.end - span.start) / 1e6;
  const busy = lengths.reduce((sum, length) => sum + length, 0);
  const over = (limit) => lengths.filter((length) => length > limit).length;
  console.log(
    `traffic's main thread (traced): busy ${ms(busy / seconds)} a second; tasks over 16 ms ${over(16)}, ` +
      `over 33 ms ${over(33)}, over 50 ms ${over(50)} (longest ${ms(Math.max(0, ...lengths))})`,
  );
}

/** The trace's traffic phase split into seconds: the main thread's time a second by event and by function. */
function printTrace(events) {
  const { thread, windows } = markedWindows(events, 'traffic-start', 'traffic-end');
  const [span] = windows;
  const seconds = [];
  for (let start = span.start; start + 1e6 <= span.end; start += 1e6) seconds.push({ start, end: start + 1e6 });
  console.log(`trace of the traffic in ${tracePath}; the main thread's time a second, by event:`);
  for (const [name, value] of mainThreadSplit(events, thread, seconds).slice(0, 25))
    console.log(`  ${value.toFixed(1).padStart(7)} ms  ${name}`);
  const row = ([name, self, total]) => `  ${self.toFixed(1).padStart(7)} ${total.toFixed(1).padStart(7)}  ${name}`;
  console.log('its sampled functions, self and total ms a second, by self:');
  for (const entry of sampledFunctions(events, thread, seconds).slice(0, 30)) console.log(row(entry));
  console.log('by total:');
  for (const entry of heaviestCallers(events, thread, seconds).slice(0, 45)) console.log(row(entry));
}

/** The components React drew while `run` ran, by `per` (the count of seconds, keys or sends it was). */
async function printRenders(page, what, per, run) {
  await page.evaluate('window.__renders = new Map(); window.__commits = []; window.__changedProps = new Map(); true');
  await run();
  const counts = await page.evaluate(
    `[...window.__renders].map(([name, entry]) => [name, entry.mounted / ${per}, entry.drawn / ${per}]).sort((a, b) => b[1] + b[2] - a[1] - a[2])`,
  );
  console.log(`components drawn ${what} (mounted anew, drawn again):`);
  for (const [name, mounted, drawn] of counts.slice(0, 50))
    console.log(`  ${mounted.toFixed(1).padStart(6)} ${drawn.toFixed(1).padStart(6)}  ${name}`);
}

/** The components drawn a second of traffic (10 s without replies), a key typed and a send, without traffic. */
async function countRenders(page, base, ids) {
  const traffic = startTraffic(base, ids, ids[0]);
  await printRenders(page, 'a second of traffic', 10, () => sleep(10_000));
  await traffic.stop();
  await sleep(2000);
  const text = '好的马上为您查询一下';
  await printRenders(page, `a key typed (${text.length} keys)`, text.length, () => typeText(page, text));
  await printRenders(page, 'at a send, to its confirmation', 1, () => sendTyped(page, text));
}

/** The traffic with its replies, then the catch-up: their long tasks, and the trace's split when asked for. */
async function measure(page, base, ids) {
  let traffic;
  const events = await recordTrace(page, async () => (traffic = await trafficPhase(page, base, ids)));
  const trafficTasks = await tasksBetween(page, traffic.from, traffic.to);
  const inReply = (task) =>
    traffic.replies.some((span) => task.start + task.ms >= span.start && task.start <= span.end);
  const replySeconds = traffic.replies.reduce((sum, span) => sum + span.end - span.start, 0) / 1000;
  const trafficSeconds = (traffic.to - traffic.from) / 1000;
  console.log(
    `${traffic.written} visitor messages in ${trafficSeconds.toFixed(0)} s, ${traffic.replies.length} replies`,
  );
  printTasks('traffic, all of it', trafficTasks, trafficSeconds);
  printTasks(
    '  outside the replies',
    trafficTasks.filter((task) => !inReply(task)),
    trafficSeconds - replySeconds,
  );
  printTasks('  inside the replies (typing, send, confirmation)', trafficTasks.filter(inReply), replySeconds);
  const catchUp = await catchUpPhase(page, base, ids);
  printTasks(
    'stall, drop and catch-up under traffic',
    await tasksBetween(page, catchUp.from, catchUp.to),
    (catchUp.to - catchUp.from) / 1000,
  );
  printTaskSizes(events);
  if (tracePath) {
    writeFileSync(tracePath, JSON.stringify({ traceEvents: events }));
    printTrace(events);
  }
}

await runDesktopBench({
  name: 'bench-workbench-traffic',
  viteArgs: unminified ? ['--minify', 'false'] : [],
  seed,
  run: async ({ page, base, seeded: ids }) => {
    if (countRendering) {
      await page.send('Page.enable');
      await page.send('Page.addScriptToEvaluateOnNewDocument', { source: RENDER_HOOK });
    }
    await page.evaluate(`location.hash = '#/login'; location.reload(); true`);
    await sleep(500);
    await page.until(`!!document.querySelector('.loginCard')`);
    await page.evaluate(signInExpression(AGENT.account));
    await page.until(`!!document.querySelector('.agentShell')`);
    await page.evaluate(`location.hash = '#/workbench?conversationId=${ids[0]}'; true`);
    await page.until(
      `document.querySelector('main .chatTitle')?.textContent.includes(${JSON.stringify(visitorName(CONVERSATIONS - 1))})`,
    );
    await page.until(`document.querySelector('${EDITOR}')?.getAttribute('aria-disabled') === 'false'`);
    await sleep(5000); // the first render's collection and the page's start-up loads settle
    await page.evaluate(longTaskObserver('__trafficTasks'));
    console.log(
      `${CONVERSATIONS} conversations of ${HISTORY + VISITOR_MESSAGES} messages, ${unminified ? 'unminified' : 'minified'} ` +
        `client; ${(MESSAGES_A_ROUND * 1000) / ROUND_MS} visitor messages and ${(PREVIEWS_A_ROUND * 1000) / ROUND_MS} typing previews a second`,
    );
    if (countRendering) await countRenders(page, base, ids);
    else await measure(page, base, ids);
  },
});
