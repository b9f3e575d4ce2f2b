// The engine's trace of a page's main thread, for the benchmarks: `recordTrace` records what the
// page does while `run` runs, `markedWindows` finds the spans between two user-timing marks and
// `mainThreadSplit` adds up, inside those spans, the main thread's own time by trace event
// (script, style, layout, paint, collection...), each event's time less its children's.

const CATEGORIES = [
  'toplevel',
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'blink.user_timing',
  'v8.execute',
  'disabled-by-default-v8.cpu_profiler',
].join(',');

/** The trace events of the page behind `page` (a desktopSession connection) while `run` ran. */
export async function recordTrace(page, run) {
  const events = [];
  let complete;
  const completed = new Promise((done) => (complete = done));
  const stop = page.onEvent(({ method, params }) => {
    if (method === 'Tracing.dataCollected') events.push(...params.value);
    if (method === 'Tracing.tracingComplete') complete();
  });
  await page.send('Tracing.start', { categories: CATEGORIES, transferMode: 'ReportEvents' });
  try {
    await run();
  } finally {
    await page.send('Tracing.end');
    await completed;
    stop();
  }
  return events;
}

/** The process and thread of the renderer main thread that set the user-timing mark `mark`. */
function markedThread(events, mark) {
  const marked = events.find((event) => event.name === mark && event.cat.includes('blink.user_timing'));
  if (!marked) throw new Error(`the trace holds no mark "${mark}"`);
  return { pid: marked.pid, tid: marked.tid };
}

/** The spans (microseconds of the trace) from each mark `from` to the next mark `to`. */
export function markedWindows(events, from, to) {
  const thread = markedThread(events, from);
  const marks = events
    .filter((event) => event.pid === thread.pid && (event.name === from || event.name === to))
    .sort((a, b) => a.ts - b.ts);
  const windows = [];
  for (let index = 0; index < marks.length - 1; index += 1)
    if (marks[index].name === from && marks[index + 1].name === to)
      windows.push({ start: marks[index].ts, end: marks[index + 1].ts });
  return { thread, windows };
}

const overlap = (event, window) =>
  Math.max(0, Math.min(event.ts + event.dur, window.end) - Math.max(event.ts, window.start));

/**
 * Milliseconds a span on average, by event name: each complete event's time inside the spans less
 * the time of the events nested in it, and "(idle)" for the spans' time outside every task.
 */
export function mainThreadSplit(events, thread, windows) {
  const own = events
    .filter((event) => event.ph === 'X' && event.pid === thread.pid && event.tid === thread.tid && event.dur > 0)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const split = new Map();
  const add = (name, us) => split.set(name, (split.get(name) ?? 0) + us);
  for (const window of windows) {
    const stack = [];
    let busy = 0;
    for (const event of own) {
      if (event.ts >= window.end || event.ts + event.dur <= window.start) continue;
      while (stack.length && stack.at(-1).ts + stack.at(-1).dur <= event.ts) stack.pop();
      const inside = overlap(event, window);
      if (stack.length) add(stack.at(-1).name, -inside);
      else busy += inside;
      add(event.name, inside);
      stack.push(event);
    }
    add('(idle)', window.end - window.start - busy);
  }
  return [...split]
    .map(([name, us]) => [name, us / 1000 / windows.length])
    .filter(([, ms]) => ms >= 0.05)
    .sort((a, b) => b[1] - a[1]);
}

/**
 * The functions that took the most of the spans' time, from the trace's CPU samples (recorded with
 * the "disabled-by-default-v8.cpu_profiler" category): [name, self ms, total ms] a span on average.
 */
export function sampledFunctions(events, thread, windows) {
  const nodes = new Map();
  const samples = [];
  for (const event of events) {
    if (event.pid !== thread.pid) continue;
    if (event.name === 'Profile') samples.time = event.args.data.startTime;
    if (event.name !== 'ProfileChunk') continue;
    const { cpuProfile = {}, timeDeltas = [] } = event.args.data;
    for (const node of cpuProfile.nodes ?? []) nodes.set(node.id, node);
    (cpuProfile.samples ?? []).forEach((id, index) => {
      samples.time += timeDeltas[index];
      samples.push({ id, ts: samples.time });
    });
  }
  const nameOf = ({ callFrame: frame }) =>
    `${frame.functionName || '(anonymous)'} ${(frame.url ?? '').split('/').pop()}:${(frame.lineNumber ?? 0) + 1}`;
  const self = new Map();
  const total = new Map();
  samples.forEach((sample, index) => {
    const next = samples[index + 1];
    if (!next || !windows.some((window) => sample.ts >= window.start && sample.ts < window.end)) return;
    const us = next.ts - sample.ts;
    const node = nodes.get(sample.id);
    if (!node) return;
    self.set(nameOf(node), (self.get(nameOf(node)) ?? 0) + us);
    const seen = new Set();
    for (let at = node; at; at = nodes.get(at.parent)) {
      const name = nameOf(at);
      if (seen.has(name)) continue;
      seen.add(name);
      total.set(name, (total.get(name) ?? 0) + us);
    }
  });
  const perSpan = (us) => us / 1000 / windows.length;
  return [...self].map(([name, us]) => [name, perSpan(us), perSpan(total.get(name))]).sort((a, b) => b[1] - a[1]);
}

/** The same samples, the functions by their total time (what they and what they called took). */
export function heaviestCallers(events, thread, windows) {
  return sampledFunctions(events, thread, windows).sort((a, b) => b[2] - a[2]);
}

/**
 * Milliseconds a span on average that each thread of the page's process was busy, by thread name
 * (raster workers, the compositor, the collector's helpers): what else the spans cost the machine.
 */
export function threadTimes(events, thread, windows) {
  const names = new Map(
    events
      .filter((event) => event.ph === 'M' && event.name === 'thread_name' && event.pid === thread.pid)
      .map((event) => [event.tid, event.args.name]),
  );
  const busy = new Map();
  for (const tid of names.keys()) {
    const split = mainThreadSplit(events, { pid: thread.pid, tid }, windows);
    const ms = split.filter(([name]) => name !== '(idle)').reduce((sum, [, value]) => sum + value, 0);
    const name = names.get(tid).replace(/\d+$/, '');
    if (ms >= 0.5) busy.set(name, (busy.get(name) ?? 0) + ms);
  }
  return [...busy].sort((a, b) => b[1] - a[1]);
}
