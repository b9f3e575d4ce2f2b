import { firstText, isRecord, type AnyRecord } from '../../../core/records/readers';
import { compareExactTimes } from '../../../core/text/exactTime';
import {
  isOnlineForActions,
  mergePresenceTexts,
  onlineEndsAt,
  type PresenceSourceFields,
  type PresenceTexts,
  type VisitorPresenceFields,
} from '../../../core/visitors/visitorPresence';

// A visitor record's presence as this page receives it, in every spelling the server writes; what
// counts as on line is the visitor rules' own judgement, the one the workbench makes.

const statusTextOf = (record: unknown) => firstText(record, ['visitorStatus', 'visitor_status', 'status']);

export const presenceStatusOf = (record: unknown) => statusTextOf(record).toLowerCase();

export const lastSeenOf = (record: unknown) =>
  firstText(record, ['visitorLastSeenAt', 'visitor_last_seen_at', 'lastSeenAt', 'last_seen_at']);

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

/** The record's presence in the one spelling the visitor rules read. */
function presenceTextsOf(record: unknown): PresenceTexts {
  const { visitorPresenceSource = '', visitorPresenceUpdatedAt = '' } = readPresenceFields(record);
  return {
    visitorStatus: statusTextOf(record),
    visitorLastSeenAt: lastSeenOf(record),
    visitorPresenceSource,
    visitorPresenceUpdatedAt,
  };
}

/** On line at `now`, as the workbench judges the same visitor. */
export const isOnlineAt = (record: unknown, now: number) => isOnlineForActions(presenceTextsOf(record), now);

/** When a record on line at `now` goes off line as its sighting ages (ms); none when it is not on line or never will. */
export const onlineUntil = (record: unknown, now: number) => onlineEndsAt(presenceTextsOf(record), now);

/** The presence of the side whose presence time is strictly later, the incoming one on a tie. */
export const mergePresence = (previous: AnyRecord | undefined, incoming: AnyRecord): VisitorPresenceFields =>
  mergePresenceTexts(presenceTextsOf(previous), presenceTextsOf(incoming));
