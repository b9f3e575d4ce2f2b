import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { deviceLabel, resolveChannel } from '../../../core/identity/channelRules';
import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { keepUnchanged } from '../../../core/records/keepUnchanged';
import { firstText, toTagList, type AnyRecord } from '../../../core/records/readers';
import type { VisitorState } from '../../../core/tables/statusTables';
import { formatDuration } from '../../../core/text/time';
import { isOnlineAt, lastSeenOf, mergePresence, presenceStatusOf, readPresenceFields } from './presence';
import { resolveVisitorDisplayName } from '../../../core/identity/visitorNames';
import {
  deriveVisitorPresentation,
  mergeVisitorPresentation,
  type VisitorPresentation,
} from '../../../core/visitors/visitorPresentation';

export const NO_PAGE = '—';
export const NO_CITY = '未知地区';

/** What the page keeps of a visitor and shows in its row. */
export interface VisitorRow {
  id: string;
  name: string;
  avatarUrl?: string;
  /** The raw channel text, for the avatar's channel badge. */
  avatarChannel: string;
  visitorPresentation?: VisitorPresentation;
  channel: string;
  device: string;
  /** The record's own device text and user agent: what a later record without them falls back on. */
  deviceText?: string;
  userAgent?: string;
  page: string;
  city: string;
  duration: string;
  status: VisitorState;
  visitorStatus: string;
  visitorPresenceSource?: string;
  visitorPresenceUpdatedAt?: string;
  createdAt?: string;
  updatedAt?: string;
  lastSeenAt?: string;
  lastAction: string;
  tags: string[];
  [identityField: string]: unknown;
}

const CHATTING = new Set(['chatting', 'invited']);

// The duration follows the clock (each cell keeps its own), not the record.
const CLOCK_FIELDS = ['duration'];

/** "MM:SS" under an hour, else "HH:MM:SS"; from arrival to the last sighting once idle. */
function durationOf(createdAt: string, status: VisitorState, lastSeen: string, now: number): string {
  if (!createdAt) return NO_PAGE;
  return formatDuration(createdAt, status === 'idle' ? lastSeen || now : now, { compact: true });
}

const statusAt = (record: unknown, now: number): VisitorState =>
  isOnlineAt(record, now) ? (CHATTING.has(presenceStatusOf(record)) ? 'chatting' : 'browsing') : 'idle';

/**
 * The row of a record at `now`; `previous` is a second source of the visitor's identity, and
 * `presentation` (when given) stands for the one the record tells.
 */
export function buildRow(
  record: AnyRecord,
  now: number,
  previous?: VisitorRow,
  presentation: VisitorPresentation | undefined = deriveVisitorPresentation(record),
): VisitorRow {
  const presenceStatus = presenceStatusOf(record);
  const lastSeen = lastSeenOf(record);
  const page = firstText(record, ['currentPage', 'current_page', 'pageUrl', 'page']);
  const createdAt = firstText(record, ['createdAt', 'created_at']);
  const userAgent = firstText(record, ['userAgent', 'user_agent']);
  const deviceText = firstText(record, ['device']);
  const status = statusAt(record, now);
  const row: VisitorRow = {
    id: firstText(record, ['id']),
    name: resolveVisitorDisplayName(record),
    avatarUrl: resolveAssetUrl(firstText(record, ['avatarUrl', 'avatar_url', 'avatar']) || undefined),
    avatarChannel: firstText(record, ['avatarChannel', 'channel']),
    visitorPresentation: presentation,
    channel: resolveChannel(record.channel, {
      source: record.source,
      device: deviceText,
      userAgent,
      fallback: 'unknown',
    }),
    device: deviceLabel(deviceText, userAgent),
    deviceText: deviceText || undefined,
    userAgent: userAgent || undefined,
    page: page || NO_PAGE,
    city: firstText(record, ['city']) || NO_CITY,
    duration: durationOf(createdAt, status, lastSeen, now),
    status,
    visitorStatus: presenceStatus || status,
    ...readPresenceFields(record),
    createdAt: createdAt || undefined,
    updatedAt: firstText(record, ['updatedAt', 'updated_at']) || undefined,
    lastSeenAt: lastSeen || undefined,
    lastAction:
      firstText(record, ['remark']) || firstText(record, ['lastAction']) || (page ? `停留在 ${page}` : '暂无行为记录'),
    tags: Array.isArray(record.tags) ? toTagList(record.tags) : [],
  };
  return applyVisitorIdentity(row, record, ...(previous ? [previous] : []));
}

/**
 * Lays an incoming record over the kept row at `now`. Presence goes by presence time, so an
 * older record cannot set a visitor back on or off line; a shown page is replaced only by a
 * record's own page, and a known city survives records without one. A record that changes
 * nothing but the clock's fields gives back the kept row itself.
 */
export function mergeRow(previous: VisitorRow | undefined, incoming: AnyRecord, now: number): VisitorRow {
  const base: AnyRecord = previous
    ? {
        ...previous,
        channel: previous.avatarChannel,
        // The shown label is no device text: fed back, a visitor of no known device would read
        // as a web visitor after the first refresh.
        device: previous.deviceText,
        currentPage: previous.page,
        city: previous.city === NO_CITY ? undefined : previous.city,
      }
    : {};
  const previousPresence = previous && { ...previous, visitorLastSeenAt: previous.lastSeenAt };
  const merged: AnyRecord = {
    ...base,
    ...incoming,
    avatarChannel: firstText(incoming, ['avatarChannel', 'channel']) || previous?.avatarChannel,
    ...mergePresence(previousPresence, incoming),
    id: firstText(incoming, ['id', 'visitorId']) || previous?.id,
  };
  const presentation = mergeVisitorPresentation(previous?.visitorPresentation, deriveVisitorPresentation(incoming));
  return keepUnchanged(previous, buildRow(merged, now, previous, presentation), CLOCK_FIELDS);
}

/** How long a row on line at `now` has been: from its arrival, whatever its last sighting. */
export const onlineDurationAt = (row: VisitorRow, now: number) => durationOf(row.createdAt ?? '', row.status, '', now);

/** The row's time-bound fields at the tick: its status and how long it has been on line. */
export function rowAt(row: VisitorRow, now: number): VisitorRow {
  const status = statusAt(row, now);
  const duration = durationOf(row.createdAt ?? '', status, row.lastSeenAt ?? '', now);
  return status === row.status && duration === row.duration ? row : { ...row, status, duration };
}
