/**
 * What a working day measures in the program: the memory and CPU of its process tree (the
 * program and its web processes), and, inside its page, long tasks and the bridge's round trips.
 */
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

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

/** User plus system CPU seconds of the tree so far, by process kind. */
export function treeCpuSeconds(rootPid: number): Record<string, number> {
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

export interface PageFigures {
  longestTaskMs: number;
  longTasks: number;
  bridgeRoundTripsMs: number[];
}

/**
 * Installed once in the signed-in page: a long-task observer, and a bridge round trip each
 * second (a command that only reads, answered by the shell's main thread).
 */
export const INSTALL_PAGE_PROBES = `(() => {
  if (window.__dayFigures) return true;
  const figures = { longestTaskMs: 0, longTasks: 0, bridgeRoundTripsMs: [] };
  window.__dayFigures = figures;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      figures.longTasks += 1;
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
  return { longestTaskMs: figures.longestTaskMs, longTasks: figures.longTasks, bridgeRoundTripsMs: figures.bridgeRoundTripsMs };
})()`;

export function percentile(values: readonly number[], share: number): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)] ?? 0;
}
