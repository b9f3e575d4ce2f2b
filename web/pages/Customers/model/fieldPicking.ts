import { asRecord, isRecord, type AnyRecord } from '../../../core/records/readers';

const looseKey = (key: string) => key.replace(/[-_]/g, '').toLowerCase();

/**
 * The first non-blank text among the sources, trimmed: each source's keys exactly, then its own
 * keys that match one of them loosely (case, "-" and "_" ignored), in the source's key order.
 */
export function pickTextField(sources: readonly unknown[], keys: readonly string[]): string {
  const loose = new Set(keys.map(looseKey));
  for (const source of sources) {
    if (!isRecord(source)) continue;
    for (const key of keys) {
      const value = source[key];
      if (typeof value === 'string' && value.trim()) return value.trim();
    }
    for (const [key, value] of Object.entries(source)) {
      if (loose.has(looseKey(key)) && typeof value === 'string' && value.trim()) return value.trim();
    }
  }
  return '';
}

/** The visit facts of a customer: its visitor first, then the customer record. */
export function visitSources(record: AnyRecord, visitor: unknown): unknown[] {
  const person = asRecord(visitor);
  const personMeta = asRecord(person.metadata);
  const meta = asRecord(record.metadata);
  return [visitor, asRecord(personMeta.visit), personMeta, record, asRecord(meta.visit), meta];
}

/** The contact facts of a customer: its visitor first, then the customer record. */
export function contactSources(record: AnyRecord, visitor: unknown): unknown[] {
  const person = asRecord(visitor);
  return [visitor, asRecord(asRecord(person.metadata).contact), record, asRecord(asRecord(record.metadata).contact)];
}

const KEYWORD_SEPARATORS = /[,;|\r\n，、]+/;

function keywordParts(value: unknown, into: string[]): void {
  if (Array.isArray(value)) value.forEach((item) => keywordParts(item, into));
  else if (typeof value === 'string') into.push(...value.split(KEYWORD_SEPARATORS).map((part) => part.trim()));
  else if (typeof value === 'number' || typeof value === 'boolean') into.push(String(value).trim());
}

/** A keyword text split at its separators, or a (nested) list flattened; blanks and repeats dropped. */
export function keywordList(value: unknown): string[] {
  const parts: string[] = [];
  keywordParts(value, parts);
  return Array.from(new Set(parts.filter(Boolean)));
}

/** The SEO keywords of a customer: the first present of the visitor's and then the record's fields. */
export function seoKeywordsOf(record: AnyRecord, visitor: unknown): string[] {
  const person = asRecord(visitor);
  const personMeta = asRecord(person.metadata);
  const meta = asRecord(record.metadata);
  const candidates = [
    person.seoKeywords,
    person.seo_keywords,
    asRecord(personMeta.visit).seoKeywords,
    personMeta.seoKeywords,
    record.seoKeywords,
    record.seo_keywords,
    asRecord(meta.visit).seoKeywords,
    meta.seoKeywords,
  ];
  const found = candidates.find((value) => value !== undefined && value !== null);
  return keywordList(found);
}

/** Tags from a list, or from the server's array-literal text "{a,b}". */
export function tagList(value: unknown): string[] {
  if (Array.isArray(value)) {
    return value.filter((item) => item !== undefined && item !== null && String(item).trim()).map(String);
  }
  if (typeof value !== 'string') return [];
  return value
    .replace(/^\{/, '')
    .replace(/\}$/, '')
    .split(',')
    .map((part) => part.trim())
    .filter(Boolean);
}

/** The first value that is present, not "", and a finite number; 0 when none is. */
export function countOf(...values: unknown[]): number {
  for (const value of values) {
    if (value === undefined || value === null || value === '') continue;
    const number = Number(value);
    if (Number.isFinite(number)) return number;
  }
  return 0;
}
