import { formatDateYmd, parseDate } from '../text/time';
import { fieldKey, firstPresent, firstText, isRecord, keyList, read, readField, textOf } from '../records/readers';
import { isLaterTime } from '../text/exactTime';

export type PresenceState = 'online' | 'offline' | 'blocked' | 'unknown';

export interface PresenceView {
  state: PresenceState;
  label: string;
  /** Colour of the status dot. */
  badgeStatus: 'success' | 'error' | 'default';
  lastSeenText: string;
}

const ONLINE_STATUSES = new Set(['online', 'browsing', 'chatting', 'invited']);
const OFFLINE_STATUSES = new Set(['idle', 'offline']);
const BLOCKED_STATUSES = new Set(['blocked', 'blacklisted']);
const TRUSTED_SOURCES = new Set(['widget', 'channel']);

/** A sighting this recent counts as online for checks that allow an action. */
export const ONLINE_WINDOW_MS = 90 * 1000;
/** A sighting this recent still looks online. */
export const DISPLAY_WINDOW_MS = 10 * 60 * 1000;

export const isBlockedStatus = (status: string) => BLOCKED_STATUSES.has(status);

const STATUS_KEYS = keyList(['visitorStatus', 'status']);
const LAST_SEEN_KEYS = keyList(['visitorLastSeenAt', 'lastSeenAt']);
// A field in camelCase, else in snake_case.
const SOURCE_KEYS = keyList(['visitorPresenceSource', 'visitor_presence_source']);
const UPDATED_AT_KEYS = keyList(['visitorPresenceUpdatedAt', 'visitor_presence_updated_at']);
const VISITOR = fieldKey('visitor');

const statusTextOf = (record: unknown) => firstText(record, STATUS_KEYS);
const statusOf = (record: unknown) => statusTextOf(record).toLowerCase();
const lastSeenOf = (record: unknown) => firstText(record, LAST_SEEN_KEYS);
const sourceTextOf = (record: unknown) => textOf(firstPresent(record, SOURCE_KEYS));
const sourceOf = (record: unknown) => sourceTextOf(record).toLowerCase();
const presenceUpdatedAtOf = (record: unknown) => textOf(firstPresent(record, UPDATED_AT_KEYS));

/** The time the presence of a record was last known. */
export const presenceTimeOf = (record: unknown) => presenceUpdatedAtOf(record) || lastSeenOf(record);

const millisOrUndefined = (text: string) => parseDate(text)?.getTime();

export interface PresenceSourceFields {
  visitorPresenceSource?: string;
  visitorPresenceUpdatedAt?: string;
}

/** Who reported the presence and when: from the record, else from its visitor object. */
export function presenceSourceFields(record: unknown): PresenceSourceFields {
  const own = { source: sourceOf(record), updatedAt: presenceUpdatedAtOf(record) };
  const nested = readField(record, VISITOR);
  const source = own.source || (isRecord(nested) ? sourceOf(nested) : '');
  const updatedAt = own.updatedAt || (isRecord(nested) ? presenceUpdatedAtOf(nested) : '');
  const fields: PresenceSourceFields = {};
  if (source) fields.visitorPresenceSource = source;
  if (updatedAt) fields.visitorPresenceUpdatedAt = updatedAt;
  return fields;
}

/** The widget or the channel reported the presence, at a readable time. */
export function hasTrustedPresence(record: unknown): boolean {
  return TRUSTED_SOURCES.has(sourceOf(record)) && millisOrUndefined(presenceUpdatedAtOf(record)) !== undefined;
}

export function isPresenceNewer(record: unknown, time: unknown): boolean {
  return isLaterTime(presenceTimeOf(record), time);
}

/** "刚刚", "20 秒前", "5 分钟前" ... up to six days, then the date. */
export function relativeTimeText(time: unknown, now: number = Date.now()): string {
  const date = typeof time === 'string' || typeof time === 'number' ? parseDate(time) : null;
  if (!date) return '';
  const seconds = Math.max(0, Math.floor((now - date.getTime()) / 1000));
  if (seconds < 20) return '刚刚';
  if (seconds < 60) return `${seconds} 秒前`;
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} 分钟前`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours} 小时前`;
  const days = Math.floor(hours / 24);
  if (days < 7) return `${days} 天前`;
  return formatDateYmd(date);
}

function presenceWithin(record: unknown, now: number, windowMs: number): PresenceView {
  const status = statusOf(record);
  const lastSeen = millisOrUndefined(lastSeenOf(record));
  const lastSeenText = lastSeen === undefined ? '' : relativeTimeText(lastSeen, now);
  const offline: PresenceView = {
    state: 'offline',
    label: lastSeenText ? `离线 ${lastSeenText}` : '访客离线',
    badgeStatus: 'default',
    lastSeenText,
  };
  if (BLOCKED_STATUSES.has(status)) return { state: 'blocked', label: '已拉黑', badgeStatus: 'error', lastSeenText };
  const seenWithinWindow = lastSeen !== undefined && now - lastSeen <= windowMs;
  if (OFFLINE_STATUSES.has(status)) {
    // An idle or offline status that no trusted source reported is overruled by a recent sighting.
    if (!hasTrustedPresence(record) && seenWithinWindow) {
      return { state: 'online', label: '浏览中', badgeStatus: 'success', lastSeenText };
    }
    return offline;
  }
  if (lastSeen !== undefined && !seenWithinWindow) return offline;
  if (ONLINE_STATUSES.has(status)) {
    const label = status === 'invited' ? '已邀请' : status === 'browsing' ? '浏览中' : '访客在线';
    return { state: 'online', label, badgeStatus: 'success', lastSeenText };
  }
  const label = lastSeenText ? `最近活跃 ${lastSeenText}` : '访客状态未知';
  return { state: 'unknown', label, badgeStatus: 'default', lastSeenText };
}

/** The presence that checks allowing an action rely on (90-second window). */
export function visitorPresenceView(record: unknown, now: number = Date.now()): PresenceView {
  return presenceWithin(record, now, ONLINE_WINDOW_MS);
}

/** The presence a visitor is shown with (10-minute window). */
export function visitorPresenceDisplay(record: unknown, now: number = Date.now()): PresenceView {
  const view = presenceWithin(record, now, DISPLAY_WINDOW_MS);
  if (view.state === 'offline' && !hasTrustedPresence(record) && millisOrUndefined(lastSeenOf(record)) === undefined) {
    return { state: 'unknown', label: '访客状态未知', badgeStatus: 'default', lastSeenText: '' };
  }
  return view;
}

function endedIfClosed(record: unknown, view: PresenceView): PresenceView {
  if (textOf(read(record, 'status')).toLowerCase() !== 'closed') return view;
  return { state: 'offline', label: '已结束', badgeStatus: 'default', lastSeenText: view.lastSeenText };
}

export function conversationPresenceView(record: unknown, now: number = Date.now()): PresenceView {
  return endedIfClosed(record, visitorPresenceView(record, now));
}

export function conversationPresenceDisplay(record: unknown, now: number = Date.now()): PresenceView {
  return endedIfClosed(record, visitorPresenceDisplay(record, now));
}

/** Online for what the agent may do with the visitor (invite, call, claim): the 90-second view's state. */
export function isOnlineForActions(record: unknown, now: number = Date.now()): boolean {
  return visitorPresenceView(record, now).state === 'online';
}

/**
 * The first moment (ms) at which a visitor online for actions at `now` no longer is, as its sighting
 * ages out of the 90-second window; none when it is not online at `now` or no sighting ends it.
 */
export function onlineEndsAt(record: unknown, now: number): number | undefined {
  if (!isOnlineForActions(record, now)) return undefined;
  const lastSeen = millisOrUndefined(lastSeenOf(record));
  return lastSeen === undefined ? undefined : lastSeen + ONLINE_WINDOW_MS + 1;
}

export function isVisitorOnline(record: unknown, now: number = Date.now()): boolean {
  const lastSeen = millisOrUndefined(lastSeenOf(record));
  return ONLINE_STATUSES.has(statusOf(record)) && lastSeen !== undefined && lastSeen > now - ONLINE_WINDOW_MS;
}

export interface VisitorPresenceFields {
  visitorStatus?: string;
  visitorLastSeenAt?: string;
  visitorPresenceSource?: string;
  visitorPresenceUpdatedAt?: string;
}

/** A record's presence as texts, empty where it has none. */
export type PresenceTexts = Required<VisitorPresenceFields>;

const presenceTextsOf = (record: unknown): PresenceTexts => ({
  visitorStatus: statusTextOf(record),
  visitorLastSeenAt: lastSeenOf(record),
  visitorPresenceSource: sourceTextOf(record),
  visitorPresenceUpdatedAt: presenceUpdatedAtOf(record),
});

/** `mergeVisitorPresence` of presences already read as texts (the second wins a tie). */
export function mergePresenceTexts(a: PresenceTexts, b: PresenceTexts): VisitorPresenceFields {
  const aWins = isLaterTime(
    a.visitorPresenceUpdatedAt || a.visitorLastSeenAt,
    b.visitorPresenceUpdatedAt || b.visitorLastSeenAt,
  );
  const winner = aWins ? a : b;
  const loser = aWins ? b : a;
  return {
    visitorStatus: winner.visitorStatus || loser.visitorStatus || undefined,
    visitorLastSeenAt: winner.visitorLastSeenAt || loser.visitorLastSeenAt || undefined,
    visitorPresenceSource: winner.visitorPresenceSource || loser.visitorPresenceSource || undefined,
    visitorPresenceUpdatedAt: winner.visitorPresenceUpdatedAt || loser.visitorPresenceUpdatedAt || undefined,
  };
}

/**
 * `mergeVisitorPresence` of two conversation items (whose own status is no visitor status),
 * written onto `target`; the items' fields are read as they are, without copies of them.
 */
export function settleItemPresence(
  target: VisitorPresenceFields,
  a: VisitorPresenceFields,
  b: VisitorPresenceFields,
): void {
  const aWins = isLaterTime(
    textOf(a.visitorPresenceUpdatedAt) || textOf(a.visitorLastSeenAt),
    textOf(b.visitorPresenceUpdatedAt) || textOf(b.visitorLastSeenAt),
  );
  const winner = aWins ? a : b;
  const loser = aWins ? b : a;
  const status = textOf(winner.visitorStatus) || textOf(loser.visitorStatus);
  const lastSeenAt = textOf(winner.visitorLastSeenAt) || textOf(loser.visitorLastSeenAt) || undefined;
  const source = textOf(winner.visitorPresenceSource) || textOf(loser.visitorPresenceSource) || undefined;
  const updatedAt = textOf(winner.visitorPresenceUpdatedAt) || textOf(loser.visitorPresenceUpdatedAt) || undefined;
  target.visitorStatus = status;
  target.visitorLastSeenAt = lastSeenAt;
  target.visitorPresenceSource = source;
  target.visitorPresenceUpdatedAt = updatedAt;
}

/** The presence of the record whose presence time is strictly later, the second on a tie. */
export function mergeVisitorPresence(a: unknown, b: unknown): VisitorPresenceFields {
  return mergePresenceTexts(presenceTextsOf(a), presenceTextsOf(b));
}

export interface ProfilePresenceFields {
  status?: string;
  lastSeenAt?: string;
  visitorPresenceSource?: string;
  visitorPresenceUpdatedAt?: string;
}

/** `mergeVisitorPresence` over profiles, whose own status field is the visitor's status. */
export function mergeProfilePresence(a: unknown, b: unknown): ProfilePresenceFields {
  const asVisitor = (record: unknown) => (isRecord(record) ? { ...record, visitorStatus: record.status } : record);
  const merged = mergeVisitorPresence(asVisitor(a), asVisitor(b));
  return {
    status: merged.visitorStatus,
    lastSeenAt: merged.visitorLastSeenAt,
    visitorPresenceSource: merged.visitorPresenceSource,
    visitorPresenceUpdatedAt: merged.visitorPresenceUpdatedAt,
  };
}
