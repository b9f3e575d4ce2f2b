/** Readers for loose server records (camelCase, snake_case and nested forms): the one home for the whole client. */
export type AnyRecord = Record<string, unknown>;

export function isRecord(value: unknown): value is AnyRecord {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The value when it is a record, else an empty one. */
export function asRecord(value: unknown): AnyRecord {
  return isRecord(value) ? value : {};
}

/** "First present": the first value that is neither absent nor null (0, false and "" count). */
export function firstPresent(record: AnyRecord, keys: readonly string[]): unknown {
  for (const key of keys) {
    const value = record[key];
    if (value !== undefined && value !== null) return value;
  }
  return undefined;
}

/** "First non-empty": the first value that is none of absent, null, false, 0 or "". */
export function firstNonEmpty(record: AnyRecord, keys: readonly string[]): unknown {
  for (const key of keys) {
    const value = record[key];
    if (value !== undefined && value !== null && value !== false && value !== 0 && value !== '') return value;
  }
  return undefined;
}

/** The first non-empty source as text, or "". */
export function firstNonEmptyText(record: AnyRecord, keys: readonly string[]): string {
  const value = firstNonEmpty(record, keys);
  return value === undefined ? '' : String(value);
}

/** The first source that is a text with visible characters, trimmed; numbers and other kinds count as missing. */
export function firstVisibleText(record: AnyRecord, keys: readonly string[]): string {
  for (const key of keys) {
    const value = record[key];
    if (typeof value === 'string' && value.trim()) return value.trim();
  }
  return '';
}

/** The value as a number when it is finite, else the fallback; null and "" read as 0, absent has no number. */
export function toFiniteNumber(value: unknown, fallback = 0): number {
  if (value === undefined) return fallback;
  const number = Number(value);
  return Number.isFinite(number) ? number : fallback;
}

/** Booleans unchanged; 0, "0" and "false" are false; everything else is true. */
export function toFlag(value: unknown): boolean {
  if (typeof value === 'boolean') return value;
  return !(value === 0 || value === '0' || value === 'false');
}

/** A list's items, or a text split at "," and "，"; trimmed, empty ones dropped. */
export function toTagList(value: unknown): string[] {
  const parts = Array.isArray(value) ? value : String(value ?? '').split(/[,，]/);
  return parts.map((part) => String(part ?? '').trim()).filter(Boolean);
}

/** A list found in data itself or in the first present of the given fields. */
export function listOf(data: unknown, keys: readonly string[]): unknown[] {
  if (Array.isArray(data)) return data;
  const found = firstPresent(asRecord(data), keys);
  return Array.isArray(found) ? found : [];
}
