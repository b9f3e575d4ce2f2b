import { cleanCityName } from '../../../core/identity/city';
import {
  formatVisitorDisplayName,
  pickVisitorIdentity,
  readVisitorIdentity,
} from '../../../core/identity/visitorIdentity';
import { firstRecord, read, textOf } from './recordFields';

const GENERIC_VISITOR_WORDS = new Set(['访客', '客户', '游客', '匿名访客']);
const NUMBERED_VISITOR_NAME = /^访客\s*[A-Za-z0-9]{1,12}$/;
const NAME_SEPARATORS = ['·', '•', '-', '｜', '|'];

export const isGenericVisitorWord = (text: string) => GENERIC_VISITOR_WORDS.has(text.trim());

/** A name the server or the fallback made up: "访客" and a short code. */
export function isNumberedVisitorName(text: unknown): boolean {
  return NUMBERED_VISITOR_NAME.test(textOf(text));
}

const isSpecificName = (text: string) => text !== '' && !isGenericVisitorWord(text) && !isNumberedVisitorName(text);

/** "left · right" split at the first separator, both parts non-empty. */
function splitAtSeparator(name: string): [string, string] | undefined {
  let at = -1;
  for (const separator of NAME_SEPARATORS) {
    const index = name.indexOf(separator);
    if (index >= 0 && (at < 0 || index < at)) at = index;
  }
  if (at < 0) return undefined;
  const left = name.slice(0, at).trim();
  const right = name.slice(at + 1).trim();
  return left && right ? [left, right] : undefined;
}

const CITY_KEYS = [
  'visitorDisplayCity',
  'visitorCity',
  'visitor_city',
  'city',
  'cityName',
  'city_name',
  'locationCity',
  'location_city',
  'ipCity',
  'ip_city',
];
const CITY_NAME_KEYS = ['city', 'cityName', 'city_name'];

function cityCandidates(x: unknown): unknown[] {
  const location = firstRecord(x, ['location', 'metadata.location', 'payload.location']);
  const visit = firstRecord(x, ['metadata.visit', 'payload.visit']);
  return [
    ...CITY_KEYS.map((key) => read(x, key)),
    ...CITY_NAME_KEYS.map((key) => read(location, key)),
    ...CITY_NAME_KEYS.map((key) => read(visit, key)),
    read(x, 'metadata.city'),
    read(x, 'payload.city'),
  ];
}

const OWN_NAME_KEYS = [
  'displayName',
  'display_name',
  'nickname',
  'nickName',
  'nick_name',
  'userName',
  'username',
  'screenName',
  'screen_name',
  'wechatName',
  'wechatNickname',
  'wechat_nickname',
  'douyinName',
  'douyinNickname',
  'douyin_nickname',
];
const PROFILE_NAME_KEYS = ['displayName', 'nickname', 'nickName', 'userName', 'username', 'screenName'];
const CONTACT_NAME_KEYS = ['displayName', 'display_name', 'nickname', 'nickName', 'userName', 'username'];
const META_NAME_KEYS = ['displayName', 'display_name', 'nickname', 'nickName', 'name', 'userName', 'username'];
const PLAIN_NAME_KEYS = ['realName', 'real_name', 'contactName', 'contact_name', 'name'];

function* nameCandidates(x: unknown): Generator<unknown> {
  if (!readVisitorIdentity(x)) {
    yield read(x, 'visitorDisplayName');
    yield read(x, 'visitor_display_name');
  }
  for (const key of OWN_NAME_KEYS) yield read(x, key);
  const profile = firstRecord(x, ['profile', 'user', 'metadata.profile']);
  for (const key of PROFILE_NAME_KEYS) yield read(profile, key);
  const channelContact = firstRecord(x, [
    'channelContact',
    'channel_contact',
    'metadata.channelContact',
    'payload.channelContact',
  ]);
  for (const key of CONTACT_NAME_KEYS) yield read(channelContact, key);
  for (const key of META_NAME_KEYS) yield read(x, `metadata.${key}`);
  for (const key of META_NAME_KEYS) yield read(x, `payload.${key}`);
  const contact = firstRecord(x, ['contact', 'metadata.contact', 'payload.contact']);
  for (const key of ['name', 'contactName', 'userName']) yield read(contact, key);
  for (const key of PLAIN_NAME_KEYS) yield read(x, key);
}

function* allNameCandidates(record: unknown, visitor: unknown): Generator<unknown> {
  yield* nameCandidates(visitor);
  yield* nameCandidates(read(record, 'visitor'));
  yield read(record, 'visitorName');
  yield read(record, 'visitor_name');
  yield* nameCandidates(read(record, 'dodavavi'));
  yield read(record, 'dodavaviName');
  yield read(record, 'dodavavi_name');
  yield* nameCandidates(record);
}

const IDENTIFIER_KEYS = [
  'dodavaviId',
  'dodavavi_id',
  'dodavavi.id',
  'visitor.dodavaviId',
  'visitor.dodavavi_id',
  'anonymousId',
  'anonymous_id',
  'visitor.anonymousId',
  'visitor.anonymous_id',
  'externalId',
  'external_id',
  'externalUserId',
  'external_user_id',
  'visitor.externalId',
  'visitor.external_id',
  'openId',
  'openid',
  'unionId',
  'unionid',
  'metadata.externalId',
  'metadata.externalUserId',
  'metadata.openId',
  'metadata.openid',
  'payload.externalId',
  'payload.externalUserId',
  'payload.openId',
  'payload.openid',
  'fingerprint',
  'visitor.fingerprint',
  'cookieId',
  'cookie_id',
  'sessionId',
  'session_id',
  'visitorId',
  'visitor_id',
  'visitor.id',
  'id',
];

/** The last six letters and digits of an identifier, for a name like "访客 cdef12". */
function shortCode(value: unknown): string {
  const text = textOf(value);
  if (!text || isGenericVisitorWord(text)) return '';
  const alphanumeric = text.replace(/[^A-Za-z0-9]/g, '');
  const code = alphanumeric || text.replace(/\s+/g, '');
  return code.slice(-6);
}

function fallbackName(record: unknown, visitor: unknown, identifiers: readonly unknown[]): string {
  const candidates = [
    ...identifiers,
    ...IDENTIFIER_KEYS.map((key) => read(visitor, key)),
    ...IDENTIFIER_KEYS.map((key) => read(record, key)),
  ];
  for (const candidate of candidates) {
    const code = shortCode(candidate);
    if (code) return `访客 ${code}`;
  }
  return '访客';
}

const CITY_LEADS = [' · ', '•', '｜', '|', '-', ' '];

/** "上海｜张三": the city in front of the name, once. */
function withCityPrefix(name: string, city: string): string {
  const c = cleanCityName(city);
  if (!name || !c || name === c) return name;
  let base = name;
  const parts = splitAtSeparator(name);
  if (parts) {
    if (cleanCityName(parts[0]) === c) base = parts[1];
    else if (cleanCityName(parts[1]) === c) base = parts[0];
  } else {
    const lead = CITY_LEADS.find((separator) => name.startsWith(c + separator));
    if (lead) base = name.slice(c.length + lead.length).trim();
  }
  return base ? `${c}｜${base}` : name;
}

export interface DisplayNameOptions {
  /** The record whose widget style decides which visitor identity counts (default: the record). */
  identityContext?: unknown;
  /** Identifier values tried first for the "访客 <code>" fallback. */
  identifiers?: readonly unknown[];
}

/** The name a visitor is shown with. */
export function resolveVisitorDisplayName(
  record: unknown,
  visitor?: unknown,
  options: DisplayNameOptions = {},
): string {
  const nestedVisitor = read(record, 'visitor');
  const nestedCustomer = read(record, 'dodavavi');
  const identity = pickVisitorIdentity(
    options.identityContext ?? record,
    record,
    visitor,
    nestedVisitor,
    nestedCustomer,
  );
  if (identity) return formatVisitorDisplayName(identity);
  let city = '';
  for (const holder of [visitor, nestedVisitor, nestedCustomer, record]) {
    city = cityCandidates(holder).map(cleanCityName).find(Boolean) ?? '';
    if (city) break;
  }
  let name = '';
  for (const candidate of allNameCandidates(record, visitor)) {
    const text = textOf(candidate);
    if (isSpecificName(text)) {
      name = text;
      break;
    }
  }
  return withCityPrefix(name || fallbackName(record, visitor, options.identifiers ?? []), city);
}

/** The name without a city in front of it. */
const withoutCity = (name: string) => splitAtSeparator(name)?.[1] ?? name;

/** Which of two names to show: a specific name is never replaced by a generic one. */
export function mergeVisitorDisplayName(current: string | undefined, incoming: string | undefined): string {
  const kept = (current ?? '').trim();
  const next = (incoming ?? '').trim();
  if (!next || isGenericVisitorWord(next)) return kept;
  if (withoutCity(kept) === withoutCity(next)) return splitAtSeparator(next) ? next : kept;
  if (isNumberedVisitorName(next) && kept && !isGenericVisitorWord(kept)) return kept;
  return next;
}
