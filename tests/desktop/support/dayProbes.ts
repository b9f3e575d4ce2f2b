/**
 * What a working day measures in the program: the memory and CPU of its process tree (the
 * program and its web processes), and, inside its page, long tasks and the bridge's round trips.
 */
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { WebSocket } from 'ws';
import type { PageTask } from './dayTimeline';

const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString());

/** The process and all its descendants. */
function processTree(rootPid: number): number[] {
  const children = new Map<number, number[]>();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // The process ended while being read.
    }
  }
  const tree: number[] = [];
  const pending = [rootPid];
  while (pending.length) {
    const next = pending.pop()!;
    tree.push(next);
    pending.push(...(children.get(next) ?? []));
  }
  return tree;
}

/** The kind of a process of the tree: the program itself, or its engine's process type. */
function processKind(pid: number, rootPid: number): string {
  if (pid === rootPid) return 'program';
  try {
    return /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'))?.[1] ?? 'other';
  } catch {
    return 'other';
  }
}

/**
 * Proportional set size of the tree in MB (shared pages split between the processes using
 * them), in all and by process kind.
 */
export function treePssMb(rootPid: number): { total: number; byKind: Record<string, number> } {
  const byKind: Record<string, number> = {};
  let total = 0;
  for (const pid of processTree(rootPid)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const megabytes = Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0) / 1024;
      const kind = processKind(pid, rootPid);
      byKind[kind] = Math.round((byKind[kind] ?? 0) + megabytes);
      total += megabytes;
    } catch {
      // ended meanwhile
    }
  }
  return { total: Math.round(total), byKind };
}

/**
 * PSS in MB of the tree's renderers by what backs it: anonymous memory (the allocators), shared
 * memory (the engine's tiles, decoded images, discardable caches) and mapped files.
 */
export function rendererPssByBacking(rootPid: number): Record<string, number> {
  const parts: Record<string, number> = { anonymous: 0, shared: 0, files: 0 };
  for (const pid of processTree(rootPid)) {
    if (processKind(pid, rootPid) !== 'renderer') continue;
    let backing = 'anonymous';
    try {
      for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
        const mapping = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
        if (mapping) {
          const name = mapping[1] ?? '';
          backing = /memfd:|\/dev\/shm|SYSV/.test(name) ? 'shared' : name.startsWith('/') ? 'files' : 'anonymous';
          continue;
        }
        const pss = /^Pss:\s+(\d+)/.exec(line);
        if (pss) parts[backing] = (parts[backing] ?? 0) + Number(pss[1]) / 1024;
      }
    } catch {
      // ended meanwhile
    }
  }
  return Object.fromEntries(Object.entries(parts).map(([backing, mb]) => [backing, Math.round(mb)]));
}

/** User plus system CPU seconds of the tree so far, by process kind. */
function treeCpuSeconds(rootPid: number): Record<string, number> {
  const byKind: Record<string, number> = {};
  for (const pid of processTree(rootPid)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const kind = processKind(pid, rootPid);
      byKind[kind] = (byKind[kind] ?? 0) + (Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS;
    } catch {
      // ended meanwhile
    }
  }
  return byKind;
}

/** CPU of the tree over a window, in % of one core, in all and by process kind. */
export async function treeCpuPercent(
  rootPid: number,
  windowMs: number,
): Promise<{ total: number; byKind: Record<string, number> }> {
  const before = treeCpuSeconds(rootPid);
  await new Promise((done) => setTimeout(done, windowMs));
  const after = treeCpuSeconds(rootPid);
  const byKind: Record<string, number> = {};
  let total = 0;
  for (const [kind, seconds] of Object.entries(after)) {
    const percent = ((seconds - (before[kind] ?? 0)) / (windowMs / 1000)) * 100;
    byKind[kind] = Number(percent.toFixed(2));
    total += percent;
  }
  return { total: Number(total.toFixed(2)), byKind };
}

export interface PageCounters {
  documents: number;
  nodes: number;
  listeners: number;
  jsHeapMb: number;
  /** Elements that hold decoded pictures or media, and blob addresses made and not revoked. */
  images: number;
  media: number;
  liveBlobUrls: number;
}

interface PageCalls {
  devtools(method: string): Promise<unknown>;
  evaluateRaw(expression: string): Promise<unknown>;
}

/** What the main page holds now, read over plain connections (no collection is forced). */
export async function pageCounters(app: PageCalls): Promise<PageCounters> {
  const dom = (await app.devtools('Memory.getDOMCounters')) as {
    documents: number;
    nodes: number;
    jsEventListeners: number;
  };
  const heap = (await app.devtools('Runtime.getHeapUsage')) as { usedSize: number };
  const held = (await app.evaluateRaw(
    `({ images: document.images.length, media: document.querySelectorAll('audio, video').length,
        liveBlobUrls: window.__dayFigures ? window.__dayFigures.blobUrls.size : -1 })`,
  )) as Pick<PageCounters, 'images' | 'media' | 'liveBlobUrls'>;
  return {
    documents: dom.documents,
    nodes: dom.nodes,
    listeners: dom.jsEventListeners,
    jsHeapMb: Number((heap.usedSize / (1024 * 1024)).toFixed(1)),
    ...held,
  };
}

export interface PageFigures {
  longestTaskMs: number;
  longTasks: number;
  /** Every long task: its start on the wall clock and its length. */
  tasks: PageTask[];
  bridgeRoundTripsMs: number[];
}

/**
 * Installed once in the signed-in page: a long-task observer (each task's wall-clock start kept for
 * the day's timeline), a bridge round trip each second
 * (a command that only reads, answered by the shell's main thread), and the blob addresses the
 * page made and has not revoked.
 */
export const INSTALL_PAGE_PROBES = `(() => {
  if (window.__dayFigures) return true;
  const figures = { longestTaskMs: 0, longTasks: 0, tasks: [], bridgeRoundTripsMs: [], blobUrls: new Set() };
  window.__dayFigures = figures;
  const createObjectURL = URL.createObjectURL.bind(URL);
  const revokeObjectURL = URL.revokeObjectURL.bind(URL);
  URL.createObjectURL = (object) => {
    const url = createObjectURL(object);
    figures.blobUrls.add(url);
    return url;
  };
  URL.revokeObjectURL = (url) => {
    figures.blobUrls.delete(url);
    revokeObjectURL(url);
  };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      figures.longTasks += 1;
      figures.tasks.push({ atMs: performance.timeOrigin + entry.startTime, ms: entry.duration });
      figures.longestTaskMs = Math.max(figures.longestTaskMs, entry.duration);
    }
  }).observe({ entryTypes: ['longtask'] });
  figures.timer = setInterval(() => {
    const started = performance.now();
    window.__NIMBREL_INTERNALS__.invoke('get_pending_notification_open', {}).then(
      () => figures.bridgeRoundTripsMs.push(performance.now() - started),
      () => undefined,
    );
  }, 1000);
  return true;
})()`;

/** The figures so far; the round trips stop, so that they do not count in an idle measurement. */
export const READ_AND_STOP_PAGE_PROBES = `(() => {
  const figures = window.__dayFigures;
  clearInterval(figures.timer);
  return { longestTaskMs: figures.longestTaskMs, longTasks: figures.longTasks, tasks: figures.tasks, bridgeRoundTripsMs: figures.bridgeRoundTripsMs };
})()`;

export function percentile(values: readonly number[], share: number): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)] ?? 0;
}

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
}

/**
 * What the page's main thread runs over a window: the functions with the most own time
 * (sampled), and the main-thread task time. One plain DevTools connection, which changes no
 * focus or visibility.
 */
export async function profileMainPage(
  debugPort: number,
  url: string,
  windowMs: number,
): Promise<{ taskMs: number; top: string[] }> {
  const pages = (await (await fetch(`http://127.0.0.1:${debugPort}/json/list`)).json()) as Array<{
    url: string;
    webSocketDebuggerUrl: string;
  }>;
  const target = pages.find((page) => page.url.startsWith(url));
  if (!target) return { taskMs: 0, top: [] };
  const socket = new WebSocket(target.webSocketDebuggerUrl, { perMessageDeflate: false });
  await new Promise((done, fail) => socket.once('open', done).once('error', fail));
  let nextId = 0;
  const pending = new Map<number, (result: unknown) => void>();
  socket.on('message', (data) => {
    const message = JSON.parse(data.toString()) as { id?: number; result?: unknown };
    if (message.id !== undefined) pending.get(message.id)?.(message.result);
  });
  const send = <T>(method: string, params: Record<string, unknown> = {}) =>
    new Promise<T>((done) => {
      nextId += 1;
      pending.set(nextId, done as (result: unknown) => void);
      socket.send(JSON.stringify({ id: nextId, method, params }));
    });
  const taskSeconds = async () =>
    (await send<{ metrics: Array<{ name: string; value: number }> }>('Performance.getMetrics')).metrics.find(
      (metric) => metric.name === 'TaskDuration',
    )?.value ?? 0;
  try {
    await send('Performance.enable');
    await send('Profiler.enable');
    await send('Profiler.setSamplingInterval', { interval: 500 });
    const before = await taskSeconds();
    await send('Profiler.start');
    await new Promise((done) => setTimeout(done, windowMs));
    const { profile } = await send<{ profile: { nodes: ProfileNode[]; samples: number[]; timeDeltas: number[] } }>(
      'Profiler.stop',
    );
    const taskMs = Math.round(((await taskSeconds()) - before) * 1000);
    const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
    const own = new Map<string, number>();
    profile.samples.forEach((sample, index) => {
      const frame = nodes.get(sample)?.callFrame;
      if (!frame || frame.functionName === '(idle)' || frame.functionName === '(program)') return;
      const name = `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber}`;
      own.set(name, (own.get(name) ?? 0) + (profile.timeDeltas[index] ?? 0) / 1000);
    });
    const top = [...own]
      .sort((a, b) => b[1] - a[1])
      .slice(0, 8)
      .map(([name, ms]) => `${ms.toFixed(1)} ms ${name}`);
    return { taskMs, top };
  } finally {
    socket.close();
  }
}
