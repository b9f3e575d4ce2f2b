/**
 * Readers for server records, which arrive in camelCase or snake_case and with fields spread
 * over nested objects. A key with dots ("visitor.id") reads through nested objects.
 */
export type AnyRecord = Record<string, unknown>;

export const isRecord = (value: unknown): value is AnyRecord =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

const splitPaths = new Map<string, readonly string[]>();

function pathOf(key: string): readonly string[] {
  let parts = splitPaths.get(key);
  if (!parts) {
    parts = key.split('.');
    splitPaths.set(key, parts);
  }
  return parts;
}

/** The value at a key or dotted path; undefined where any step is no object. */
export function read(record: unknown, key: string): unknown {
  if (!isRecord(record)) return undefined;
  if (!key.includes('.')) return record[key];
  let value: unknown = record;
  for (const part of pathOf(key)) {
    if (!isRecord(value)) return undefined;
    value = value[part];
  }
  return value;
}

export const isPresent = (value: unknown) => value !== undefined && value !== null;

/** A string trimmed, a finite number as decimal text, anything else the empty text. */
export function textOf(value: unknown): string {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

/** The first value under the keys that is neither null nor missing. */
export function firstPresent(record: unknown, keys: readonly string[]): unknown {
  for (const key of keys) {
    const value = read(record, key);
    if (isPresent(value)) return value;
  }
  return undefined;
}

/** The first non-empty trimmed text under the keys, or the empty text. */
export function firstText(record: unknown, keys: readonly string[]): string {
  for (const key of keys) {
    const text = textOf(read(record, key));
    if (text) return text;
  }
  return '';
}

/** `firstText` across several records, in order. */
export function firstTextOf(records: readonly unknown[], keys: readonly string[]): string {
  for (const record of records) {
    const text = firstText(record, keys);
    if (text) return text;
  }
  return '';
}

export const textOrUnset = (text: string): string | undefined => text || undefined;

/** The first object under the keys, if any. */
export function firstRecord(record: unknown, keys: readonly string[]): AnyRecord | undefined {
  for (const key of keys) {
    const value = read(record, key);
    if (isRecord(value)) return value;
  }
  return undefined;
}

/** Set and non-empty: the "a || b" of the merge rules. */
export function isFilled(value: unknown): boolean {
  if (value === undefined || value === null || value === '') return false;
  return !Array.isArray(value) || value.length > 0;
}

export function filledOr<T>(preferred: T, fallback: T): T {
  return isFilled(preferred) ? preferred : fallback;
}

/** Lays the set fields of the overlay over the base. */
export function overlay<T extends object>(base: T, top: Partial<T>): T {
  const result: AnyRecord = { ...(base as AnyRecord) };
  for (const [key, value] of Object.entries(top)) {
    if (value !== undefined) result[key] = value;
  }
  return result as T;
}
