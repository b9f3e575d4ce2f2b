import { firstText, isRecord, type AnyRecord } from '../../../core/records/readers';
import { compareExactTimes } from '../../../core/text/exactTime';
import { parseDate } from '../../../core/text/time';

/** A visitor seen this recently, with a status of being there, is on line. */
export const ONLINE_WINDOW_MS = 90_000;

const ONLINE_STATUSES = new Set(['online', 'browsing', 'chatting', 'invited']);

export const presenceStatusOf = (record: unknown) =>
  firstText(record, ['visitorStatus', 'visitor_status', 'status']).toLowerCase();

export const lastSeenOf = (record: unknown) =>
  firstText(record, ['visitorLastSeenAt', 'visitor_last_seen_at', 'lastSeenAt', 'last_seen_at']);

export interface PresenceSourceFields {
  visitorPresenceSource?: string;
  visitorPresenceUpdatedAt?: string;
}

/** Who reported the presence and when: from the record, else from its nested visitor. */
export function readPresenceFields(record: unknown): PresenceSourceFields {
  const nested = isRecord(record) && isRecord(record.visitor) ? record.visitor : undefined;
  const read = (camel: string, snake: string) => firstText(record, [camel, snake]) || firstText(nested, [camel, snake]);
  const fields: PresenceSourceFields = {};
  const source = read('visitorPresenceSource', 'visitor_presence_source');
  const updatedAt = read('visitorPresenceUpdatedAt', 'visitor_presence_updated_at');
  if (source) fields.visitorPresenceSource = source;
  if (updatedAt) fields.visitorPresenceUpdatedAt = updatedAt;
  return fields;
}

/** When the record's presence was known: its presence time, else its last sighting. */
export const presenceTimeOf = (record: unknown) =>
  readPresenceFields(record).visitorPresenceUpdatedAt || lastSeenOf(record);

/** Whether the record's presence is strictly later than the time, to the nanosecond. */
export const isPresenceLaterThan = (record: unknown, time: string) =>
  compareExactTimes(presenceTimeOf(record), time) > 0;

/** On line at `now`: a status of being there, seen within the last 90 seconds (or later). */
export function isOnlineAt(record: unknown, now: number): boolean {
  const until = onlineUntil(record);
  return until !== undefined && until > now;
}

/** When the record's sighting grows too old to count as on line (ms); none when it never counts. */
export function onlineUntil(record: unknown): number | undefined {
  const seen = parseDate(lastSeenOf(record));
  return ONLINE_STATUSES.has(presenceStatusOf(record)) && seen !== null ? seen.getTime() + ONLINE_WINDOW_MS : undefined;
}

export interface PresenceFields extends PresenceSourceFields {
  visitorStatus?: string;
  visitorLastSeenAt?: string;
}

/** The presence of the side whose presence time is strictly later, the incoming one on a tie. */
export function mergePresence(previous: AnyRecord | undefined, incoming: AnyRecord): PresenceFields {
  const incomingWins = !previous || compareExactTimes(presenceTimeOf(previous), presenceTimeOf(incoming)) <= 0;
  const [winner, other] = incomingWins ? [incoming, previous] : [previous, incoming];
  const pick = (read: (record: unknown) => string | undefined) => read(winner) || read(other) || undefined;
  const merged: PresenceFields = {
    visitorStatus: pick((record) => firstText(record, ['visitorStatus', 'visitor_status', 'status'])),
    visitorLastSeenAt: pick(lastSeenOf),
    visitorPresenceSource: pick((record) => readPresenceFields(record).visitorPresenceSource),
    visitorPresenceUpdatedAt: pick((record) => readPresenceFields(record).visitorPresenceUpdatedAt),
  };
  return merged;
}
