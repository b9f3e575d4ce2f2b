export const PROCESSED_NOTICES_KEY = 'ondaro:processed-notice-events:v1';
export const PROCESSED_NOTICE_LIMIT = 1000;
const KEEP_MS = 7 * 24 * 60 * 60 * 1000;
const FUTURE_MS = 5 * 60 * 1000;

// Key → when it was first accepted, in insertion order; loaded at first use.
let processed: Map<string, number> | undefined;
// Inside `batchNoticeWrites`: how deep, and whether a key came that the store has not written yet.
let batchDepth = 0;
let unwritten = false;

function load(now: number): Map<string, number> {
  const store = new Map<string, number>();
  if (typeof window === 'undefined') return store;
  try {
    const stored: unknown = JSON.parse(window.localStorage.getItem(PROCESSED_NOTICES_KEY) ?? '[]');
    if (!Array.isArray(stored)) return store;
    for (const entry of stored) {
      if (!Array.isArray(entry)) continue;
      const key = String(entry[0] ?? '');
      const at = Number(entry[1]);
      if (key && Number.isFinite(at) && at - now <= FUTURE_MS && now - at <= KEEP_MS) store.set(key, at);
    }
    return store;
  } catch {
    return new Map();
  }
}

/** Records a notice key; true when it had not been seen within the last 7 days. */
export function markNoticeProcessed(key: string, now: number): boolean {
  processed ??= load(now);
  for (const [stored, at] of processed) if (now - at > KEEP_MS) processed.delete(stored);
  if (processed.has(key)) return false;
  processed.set(key, now);
  while (processed.size > PROCESSED_NOTICE_LIMIT) processed.delete(processed.keys().next().value as string);
  if (batchDepth > 0) unwritten = true;
  else write(processed);
  return true;
}

function write(keys: Map<string, number>): void {
  try {
    if (typeof window !== 'undefined') window.localStorage.setItem(PROCESSED_NOTICES_KEY, JSON.stringify([...keys]));
  } catch {
    // The store still works in memory for this page.
  }
}

/**
 * Runs `run` with the keys it records written once at its end instead of once each: a burst of
 * messages applied together would otherwise write the whole store (up to 1000 keys) per message.
 */
export function batchNoticeWrites<T>(run: () => T): T {
  batchDepth += 1;
  try {
    return run();
  } finally {
    batchDepth -= 1;
    if (batchDepth === 0 && unwritten && processed) {
      unwritten = false;
      write(processed);
    }
  }
}
