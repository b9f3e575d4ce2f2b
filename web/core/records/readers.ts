/**
 * Readers for server records, the one home for the whole client. Records arrive in camelCase or
 * snake_case and with fields spread over nested objects; a key with dots ("visitor.id") reads
 * through nested objects. During a reading (`whileReading`) the keys are looked up in field tables.
 */
import { fieldTableOf, fieldValue, keyNumber, tableValue, type FieldTable } from './fieldTables';

export type AnyRecord = Record<string, unknown>;

export function isRecord(value: unknown): value is AnyRecord {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The value when it is a record, else an empty one. */
export function asRecord(value: unknown): AnyRecord {
  return isRecord(value) ? value : {};
}

/** A key as the readers use it: its number, or the steps of a dotted path. */
interface CompiledKey {
  key: string;
  number: number;
  path: readonly CompiledKey[] | undefined;
}

const compiledKeys = new Map<string, CompiledKey>();

function compiledKey(key: string): CompiledKey {
  let compiled = compiledKeys.get(key);
  if (!compiled) {
    const parts = key.split('.');
    compiled =
      parts.length > 1
        ? { key, number: -1, path: parts.map(compiledKey) }
        : { key, number: keyNumber(key), path: undefined };
    compiledKeys.set(key, compiled);
  }
  return compiled;
}

/**
 * Key lists by their first key: call sites often write their list in place, so a list is
 * found by its keys, not by identity.
 */
const compiledLists = new Map<string, { keys: readonly string[]; compiled: readonly CompiledKey[] }[]>();

const sameKeys = (a: readonly string[], b: readonly string[]) =>
  a === b || (a.length === b.length && a.every((key, index) => key === b[index]));

function compiledList(keys: readonly string[]): readonly CompiledKey[] {
  const first = keys[0] ?? '';
  let lists = compiledLists.get(first);
  if (!lists) {
    lists = [];
    compiledLists.set(first, lists);
  }
  for (const list of lists) if (sameKeys(list.keys, keys)) return list.compiled;
  const compiled = keys.map(compiledKey);
  // Lists made up while running are not kept beyond a few of one first key.
  if (lists.length < 16) lists.push({ keys: keys.slice(), compiled });
  return compiled;
}

/** A module's constant key list, compiled once where it is written. */
export interface KeyList {
  readonly compiled: readonly CompiledKey[];
}

/** The keys a reader tries: a compiled list, or a list written in place (looked up by its keys). */
export type Keys = readonly string[] | KeyList;

export const keyList = (keys: readonly string[]): KeyList => ({ compiled: keys.map(compiledKey) });

const compiledOf = (keys: Keys): readonly CompiledKey[] =>
  Array.isArray(keys) ? compiledList(keys as readonly string[]) : (keys as KeyList).compiled;

function readCompiled(record: AnyRecord, key: CompiledKey): unknown {
  if (!key.path) return fieldValue(record, key.key, key.number);
  return readPath(record, key.path);
}

/** `readCompiled` with the record's table already looked up, for readers that try many keys. */
function readCompiledIn(record: AnyRecord, table: FieldTable | undefined, key: CompiledKey): unknown {
  if (!key.path) return tableValue(table, record, key.key, key.number);
  return readPath(record, key.path);
}

function readPath(record: AnyRecord, path: readonly CompiledKey[]): unknown {
  let value: unknown = record;
  for (let index = 0; index < path.length; index += 1) {
    if (!isRecord(value)) return undefined;
    const step = path[index] as CompiledKey;
    value = fieldValue(value, step.key, step.number);
  }
  return value;
}

/** A module's constant key or dotted path, compiled once where it is written. */
export interface FieldKey {
  readonly compiled: CompiledKey;
}

export const fieldKey = (key: string): FieldKey => ({ compiled: compiledKey(key) });

/** `read` of a compiled key: no lookup of the key's text on each call. */
export function readField(record: unknown, key: FieldKey): unknown {
  if (!isRecord(record)) return undefined;
  return readCompiled(record, key.compiled);
}

/** The value at a key or dotted path; undefined where any step is no object. */
export function read(record: unknown, key: string): unknown {
  if (!isRecord(record)) return undefined;
  return readCompiled(record, compiledKey(key));
}

export const isPresent = (value: unknown) => value !== undefined && value !== null;

/** A string trimmed, a finite number as decimal text, anything else the empty text. */
export function textOf(value: unknown): string {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

/** A string as it came, a finite number as decimal text, anything else the empty text. */
export function untrimmedTextOf(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

/** A string trimmed; numbers and other kinds are the empty text. */
export const trimmedString = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** A string as it came; numbers and other kinds are the empty text. */
export const stringOf = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The first of the values that is a string with visible characters, trimmed. */
export function firstTrimmedString(...values: unknown[]): string {
  for (const value of values) {
    const text = trimmedString(value);
    if (text) return text;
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

/** "First present": the first value under the keys that is neither absent nor null (0, false and "" count). */
export function firstPresent(record: unknown, keys: Keys): unknown {
  if (!isRecord(record)) return undefined;
  const table = fieldTableOf(record);
  const compiled = compiledOf(keys);
  for (let index = 0; index < compiled.length; index += 1) {
    const value = readCompiledIn(record, table, compiled[index] as CompiledKey);
    if (value !== undefined && value !== null) return value;
  }
  return undefined;
}

/** "First non-empty": the first value under the keys that is none of absent, null, false, 0 or "". */
export function firstNonEmpty(record: unknown, keys: Keys): unknown {
  if (!isRecord(record)) return undefined;
  const table = fieldTableOf(record);
  const compiled = compiledOf(keys);
  for (let index = 0; index < compiled.length; index += 1) {
    const value = readCompiledIn(record, table, compiled[index] as CompiledKey);
    if (value !== undefined && value !== null && value !== false && value !== 0 && value !== '') return value;
  }
  return undefined;
}

/** The first non-empty value under the keys as text, untrimmed, or "". */
export function firstNonEmptyText(record: unknown, keys: Keys): string {
  const value = firstNonEmpty(record, keys);
  return value === undefined ? '' : String(value);
}

/** The first non-empty trimmed text under the keys, or the empty text. */
export function firstText(record: unknown, keys: Keys): string {
  if (!isRecord(record)) return '';
  const table = fieldTableOf(record);
  const compiled = compiledOf(keys);
  for (let index = 0; index < compiled.length; index += 1) {
    const value = readCompiledIn(record, table, compiled[index] as CompiledKey);
    // textOf, with only the values it keeps looked at further: most keys are missing.
    if (typeof value === 'string') {
      const text = value.trim();
      if (text) return text;
    } else if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  }
  return '';
}

/** The first non-empty text `pick` makes of a value under the keys, or the empty text. */
export function firstPicked(record: unknown, keys: Keys, pick: (value: unknown) => string): string {
  if (!isRecord(record)) return '';
  const table = fieldTableOf(record);
  const compiled = compiledOf(keys);
  for (let index = 0; index < compiled.length; index += 1) {
    const text = pick(readCompiledIn(record, table, compiled[index] as CompiledKey));
    if (text) return text;
  }
  return '';
}

/** The first value under the keys that is a string with visible characters, trimmed; numbers count as missing. */
export const firstVisibleText = (record: unknown, keys: Keys): string => firstPicked(record, keys, trimmedString);

/** `firstText` across several records, in order. */
export function firstTextOf(records: readonly unknown[], keys: Keys): string {
  for (const record of records) {
    const text = firstText(record, keys);
    if (text) return text;
  }
  return '';
}

export const textOrUnset = (text: string): string | undefined => text || undefined;

/** The first object under the keys, if any. */
export function firstRecord(record: unknown, keys: Keys): AnyRecord | undefined {
  if (!isRecord(record)) return undefined;
  const table = fieldTableOf(record);
  const compiled = compiledOf(keys);
  for (let index = 0; index < compiled.length; index += 1) {
    const value = readCompiledIn(record, table, compiled[index] as CompiledKey);
    if (isRecord(value)) return value;
  }
  return undefined;
}

/** A list found in data itself or in the first present of the given fields. */
export function listOf(data: unknown, keys: Keys): unknown[] {
  if (Array.isArray(data)) return data;
  const found = firstPresent(data, keys);
  return Array.isArray(found) ? found : [];
}

/**
 * A shallow copy of a record a reader built, for readers whose results are often kept. Once many
 * objects of one object literal outlive a collection (as held lists do), the engine allocates that
 * literal's objects among the long-lived ones, where every fresh text stored in them costs a
 * write barrier's slow path: several times the cost of building them. A copy is allocated young.
 */
export const heldCopy = <T extends object>(built: T): T => ({ ...built });
