import { keyMatch } from '../../../core/visitors/eventLookups';
import { isRecord, type AnyRecord } from '../../../core/records/readers';

const child = (record: unknown, key: string): unknown => (isRecord(record) ? record[key] : undefined);

function isUsable(value: unknown): boolean {
  if (value === null || value === undefined) return false;
  if (typeof value === 'string') return value.trim() !== '';
  if (Array.isArray(value)) return value.length > 0;
  return true;
}

/** Where a visitor's landing context may sit, the visitor's own page context first. */
export function contextObjects(customer: unknown, visitor: unknown): unknown[] {
  const pageContext = (record: unknown) => child(record, 'pageContext') ?? child(record, 'page_context');
  return [
    pageContext(visitor),
    pageContext(customer),
    child(child(customer, 'metadata'), 'visit'),
    child(child(visitor, 'metadata'), 'visit'),
    child(customer, 'visit'),
    child(visitor, 'visit'),
    customer,
    visitor,
  ];
}

export function firstUsable(objects: readonly unknown[], keys: readonly string[]): unknown {
  for (const object of objects) {
    const value = keyMatch(object, keys);
    if (isUsable(value)) return value;
  }
  return undefined;
}

export function firstUsableText(objects: readonly unknown[], keys: readonly string[]): string {
  for (const object of objects) {
    const value = keyMatch(object, keys);
    if (typeof value === 'string' && value.trim()) return value.trim();
  }
  return '';
}

/** Keywords of a value: lists flattened, texts split at the usual separators, duplicates dropped. */
export function keywordList(value: unknown): string[] {
  const pieces: string[] = [];
  const add = (entry: unknown) => {
    if (Array.isArray(entry)) return entry.forEach(add);
    if (typeof entry !== 'string' && typeof entry !== 'number') return undefined;
    for (const piece of String(entry).split(/[,;|\r\n，、]+/)) if (piece.trim()) pieces.push(piece.trim());
    return undefined;
  };
  add(value);
  return [...new Set(pieces)];
}

/** The `pageUrl`, else `currentPage`, else `page` of the first event with one. */
export function firstEventAddress(events: readonly unknown[]): string {
  for (const event of events) {
    for (const key of ['pageUrl', 'currentPage', 'page']) {
      const value = child(event, key);
      if (typeof value === 'string' && value.trim()) return value.trim();
    }
  }
  return '';
}

/** The value when it is a record, else nothing. */
export const recordOrUnset = (value: unknown): AnyRecord | undefined => (isRecord(value) ? value : undefined);
export const arrayOrEmpty = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
