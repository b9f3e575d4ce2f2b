const KEPT_KEYS = 200;

/** The keys already notified and the transfer markers, for the life of the page. */
export interface NoticeKeys {
  newVisitor: Set<string>;
  message: Set<string>;
  transferMarkers: Map<string, string>;
}

export const createNoticeKeys = (): NoticeKeys => ({
  newVisitor: new Set(),
  message: new Set(),
  transferMarkers: new Map(),
});

/** True the first time a key is seen; the oldest keys make way past 200. */
export function noteOnce(keys: Set<string>, key: string): boolean {
  if (!key || keys.has(key)) return false;
  keys.add(key);
  while (keys.size > KEPT_KEYS) keys.delete(keys.values().next().value as string);
  return true;
}
