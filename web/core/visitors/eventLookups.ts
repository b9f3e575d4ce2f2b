import { isRecord } from '../records/readers';

const reduced = (key: string) => key.replace(/[-_]/g, '').toLowerCase();

/** The first listed key with a value; failing that, a key spelt otherwise ("utm_term" for "utmTerm"). */
export function keyMatch(record: unknown, keys: readonly string[]): unknown {
  if (!isRecord(record)) return undefined;
  for (const key of keys) {
    const value = record[key];
    if (value !== null && value !== undefined) return value;
  }
  const wanted = new Set(keys.map(reduced));
  for (const [key, value] of Object.entries(record)) {
    if (value !== null && value !== undefined && wanted.has(reduced(key))) return value;
  }
  return undefined;
}

const child = (record: unknown, key: string): unknown => (isRecord(record) ? record[key] : undefined);

/** The objects of one event a value may sit in, most specific first. */
export function eventObjects(event: unknown): unknown[] {
  const payload = child(event, 'payload');
  return [
    child(event, 'pageContext'),
    child(payload, 'pageContext'),
    child(payload, 'page') ?? child(payload, 'context'),
    payload,
    event,
  ];
}

/** Event lookup: the first non-blank text of the keys over the events in order. */
export function eventText(events: readonly unknown[], keys: readonly string[]): string {
  for (const event of events) {
    for (const object of eventObjects(event)) {
      const value = keyMatch(object, keys);
      const text = value === null || value === undefined ? '' : String(value).trim();
      if (text && typeof value !== 'object') return text;
    }
  }
  return '';
}
