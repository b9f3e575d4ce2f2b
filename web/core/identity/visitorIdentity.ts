import { compareExactTimes, epochNanos } from '../text/exactTime';
import { cleanCityName, visitorCity } from './city';
import { isRecord, type AnyRecord } from '../records/readers';

/** The server-assigned display identity of a visitor. */
export interface VisitorIdentity {
  visitorIdentityVersion: 1;
  visitorIdentityMode: 'random' | 'classic';
  visitorDisplayName: string;
  visitorDisplayAvatarUrl: string;
  visitorIdentityStyleId: string;
  visitorIdentityChannel?: string;
  visitorDisplayNameSource?: unknown;
  visitorDisplayAvatarSource?: unknown;
  visitorIdentityUpdatedAt?: unknown;
  visitorIdentitySettingsUpdatedAt?: unknown;
  visitorDisplayCity: string;
}

/** A record's widget style, or the empty text. */
export function visitorStyleId(record: unknown): string {
  if (!isRecord(record)) return '';
  for (const key of ['widgetStyleId', 'widget_style_id', 'visitorIdentityStyleId']) {
    const value = record[key];
    if (typeof value === 'string' && value) return value;
  }
  return '';
}

/** The style part of cache keys: records without a widget style share "legacy". */
export function visitorStyleKey(record: unknown): string {
  return visitorStyleId(record) || 'legacy';
}

/** Nanoseconds since 1970 of an identity time, exact. */
export function identityTime(text: unknown): bigint {
  return epochNanos(typeof text === 'string' ? text : '');
}

/** Orders two identity times as `identityTime` does, without bigint. */
const compareIdentityTimes = (a: unknown, b: unknown) =>
  compareExactTimes(typeof a === 'string' ? a : '', typeof b === 'string' ? b : '');

export function readVisitorIdentity(record: unknown): VisitorIdentity | undefined {
  // Most records carry no identity: one field read tells, before the rest are read.
  if (!isRecord(record) || record.visitorIdentityVersion !== 1) return undefined;
  const {
    visitorIdentityMode,
    visitorDisplayName,
    visitorDisplayAvatarUrl,
    visitorIdentityStyleId,
    visitorIdentityChannel,
  } = record;
  if (visitorIdentityMode !== 'random' && visitorIdentityMode !== 'classic') return undefined;
  if (typeof visitorDisplayName !== 'string' || !visitorDisplayName.trim()) return undefined;
  if (typeof visitorDisplayAvatarUrl !== 'string' || typeof visitorIdentityStyleId !== 'string') return undefined;
  if (visitorStyleId(record) !== visitorIdentityStyleId) return undefined;
  const identity: VisitorIdentity = {
    visitorIdentityVersion: 1,
    visitorIdentityMode,
    visitorDisplayName,
    visitorDisplayAvatarUrl,
    visitorIdentityStyleId,
    visitorDisplayNameSource: record.visitorDisplayNameSource,
    visitorDisplayAvatarSource: record.visitorDisplayAvatarSource,
    visitorIdentityUpdatedAt: record.visitorIdentityUpdatedAt,
    visitorIdentitySettingsUpdatedAt: record.visitorIdentitySettingsUpdatedAt,
    visitorDisplayCity: visitorCity(record),
  };
  if (typeof visitorIdentityChannel === 'string') identity.visitorIdentityChannel = visitorIdentityChannel;
  return identity;
}

/** The name a visitor is shown with: "城市｜名字", or the classic "城市123456". */
export function formatVisitorDisplayName(
  identity: Partial<VisitorIdentity>,
  city = identity.visitorDisplayCity ?? '',
): string {
  let name = (identity.visitorDisplayName ?? '').trim() || '访客';
  let place = city;
  const bar = name.lastIndexOf('｜');
  if (bar > 0) {
    const embedded = cleanCityName(name.slice(bar + 1));
    if (embedded) {
      if (!place) place = embedded;
      name = name.slice(0, bar).trim();
    }
  }
  const classic = /^访客\s*(\d{6})$/.exec(name);
  if (identity.visitorIdentityMode === 'classic' && identity.visitorDisplayNameSource === 'system' && classic) {
    return `${place || '访客'}${classic[1]}`;
  }
  return place && place !== name ? `${place}｜${name}` : name;
}

const carriesIdentity = (record: unknown) => isRecord(record) && record.visitorIdentityVersion === 1;

/** The best identity among the records, of the primary record's widget style. */
export function pickVisitorIdentity(primary: unknown, ...others: unknown[]): VisitorIdentity | undefined {
  // Most records carry no identity: nothing to read or compare.
  if (!carriesIdentity(primary) && !others.some(carriesIdentity)) return undefined;
  const style = visitorStyleId(primary);
  const kept = [primary, ...others]
    .map(readVisitorIdentity)
    .filter((identity): identity is VisitorIdentity => identity !== undefined)
    .filter((identity) => !style || identity.visitorIdentityStyleId === style);
  const chosenStyle = style || kept[0]?.visitorIdentityStyleId;
  let best: VisitorIdentity | undefined;
  for (const identity of kept) {
    if (identity.visitorIdentityStyleId !== chosenStyle) continue;
    if (!best || isNewerIdentity(identity, best)) best = identity;
  }
  if (!best) return undefined;
  const city =
    best.visitorDisplayCity || visitorCity(primary) || others.map(visitorCity).find((found) => found !== '') || '';
  return { ...best, visitorDisplayCity: city };
}

function isNewerIdentity(candidate: VisitorIdentity, best: VisitorIdentity): boolean {
  const settings = compareIdentityTimes(
    candidate.visitorIdentitySettingsUpdatedAt,
    best.visitorIdentitySettingsUpdatedAt,
  );
  if (settings !== 0) return settings > 0;
  return compareIdentityTimes(candidate.visitorIdentityUpdatedAt, best.visitorIdentityUpdatedAt) > 0;
}

/** Lays the best identity over a record that shows the visitor. */
export function applyVisitorIdentity<T extends object>(target: T, primary: unknown, ...others: unknown[]): T {
  // pickVisitorIdentity's own first check, without handing the others on to it.
  if (!carriesIdentity(primary) && !others.some(carriesIdentity)) return target;
  const identity = pickVisitorIdentity(primary, ...others);
  if (!identity) return target;
  const displayName = formatVisitorDisplayName(identity);
  const avatar = identity.visitorDisplayAvatarUrl;
  const has = (field: string) => field in target;
  const textVisitor = typeof (target as AnyRecord).visitor === 'string';
  const result: AnyRecord = { ...target, ...identity, displayName };
  if (textVisitor) result.visitor = displayName;
  if (has('visitorAvatarUrl') || textVisitor) result.visitorAvatarUrl = avatar;
  if (has('name')) result.name = displayName;
  if (has('avatarUrl') || has('name')) result.avatarUrl = avatar;
  if (has('senderName')) result.senderName = displayName;
  if (has('senderAvatarUrl')) result.senderAvatarUrl = avatar;
  return result as T;
}

/** A classic identity with the system's empty avatar: shown as the letter 访. */
export function isAvatarlessClassicIdentity(record: unknown): boolean {
  const identity = readVisitorIdentity(record);
  return (
    identity?.visitorIdentityMode === 'classic' &&
    identity.visitorDisplayAvatarSource === 'system' &&
    identity.visitorDisplayAvatarUrl === ''
  );
}
