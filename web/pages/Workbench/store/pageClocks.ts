import type { WorkbenchCore } from './workbenchCore';

const PRESENCE_CLOCK_MS = 30_000;
const REFRESH_MS = 30_000;

/** A forced (or plain) list refresh that keeps its own failures. */
export type ListRefresh = (force: boolean) => void;

const tickPresenceClock = (core: WorkbenchCore) => core.movePresenceClock(core.deps.clock.now());

/** The presence clock and the list's periodic refresh; the answer stops them. */
export function startClocks(core: WorkbenchCore, refresh: ListRefresh): () => void {
  const { clock, page } = core.deps;
  const timers = [
    // A hidden page shows nobody's presence: the clock catches up when the page is shown again.
    clock.setInterval(() => {
      if (!page.isHidden()) tickPresenceClock(core);
    }, PRESENCE_CLOCK_MS),
    clock.setInterval(() => refresh(true), REFRESH_MS),
  ];
  return () => {
    for (const timer of timers) clock.clearInterval(timer);
  };
}

/** Window focus, blur or visibility changed: attention is read again, a return refreshes the list. */
export function attentionChanged(core: WorkbenchCore, trigger: 'focus' | 'blur' | 'visibility', refresh: ListRefresh) {
  const { clock, page, messages } = core.deps;
  if (trigger !== 'blur') refresh(trigger === 'visibility');
  if (trigger === 'visibility' && !page.isHidden() && clock.now() - core.presenceNow >= PRESENCE_CLOCK_MS)
    tickPresenceClock(core);
  const attention = page.hasAttention();
  if (attention === core.attention) return;
  core.attention = attention;
  if (!attention) {
    core.tracker.suspend();
    messages.abortForegroundLoads();
  }
  core.changed();
}
