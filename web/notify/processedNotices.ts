export const PROCESSED_NOTICES_KEY = 'ondaro:processed-notice-events:v1';
export const PROCESSED_NOTICE_LIMIT = 1000;
const KEEP_MS = 7 * 24 * 60 * 60 * 1000;
const FUTURE_MS = 5 * 60 * 1000;

// How often the keys past their 7 days are swept out; each key's own age is checked at every look.
const SWEEP_MS = 60 * 1000;

// Key → when it was first accepted, in insertion order; loaded at first use.
let processed: Map<string, number> | undefined;
let sweptAt = -Infinity;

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
  // A burst of messages looks up a key each: the sweep of the whole store comes once a minute.
  if (Math.abs(now - sweptAt) >= SWEEP_MS) {
    sweptAt = now;
    for (const [stored, at] of processed) if (now - at > KEEP_MS) processed.delete(stored);
  }
  const seenAt = processed.get(key);
  if (seenAt !== undefined && now - seenAt <= KEEP_MS) return false;
  processed.delete(key);
  processed.set(key, now);
  while (processed.size > PROCESSED_NOTICE_LIMIT) processed.delete(processed.keys().next().value as string);
  try {
    if (typeof window !== 'undefined') {
      window.localStorage.setItem(PROCESSED_NOTICES_KEY, JSON.stringify([...processed]));
    }
  } catch {
    // The store still works in memory for this page.
  }
  return true;
}
