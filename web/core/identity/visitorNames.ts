import { cleanCityName as cleanCityNameOnce } from './city';
import { formatVisitorDisplayName, pickVisitorIdentity, readVisitorIdentity } from './visitorIdentity';
import {
  fieldKey,
  firstPicked,
  firstRecord,
  isRecord,
  keyList,
  readField,
  textOf,
  type Keys,
} from '../records/readers';

// The same few location texts come with every record; cleaning one is costly, so the answers
// are kept (the cache is emptied when it grows large).
const cleanedCities = new Map<string, string>();
function cleanCityName(text: string): string {
  let city = cleanedCities.get(text);
  if (city === undefined) {
    if (cleanedCities.size >= 2000) cleanedCities.clear();
    city = cleanCityNameOnce(text);
    cleanedCities.set(text, city);
  }
  return city;
}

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

const CITY_KEYS = keyList([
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
]);
const CITY_NAME_KEYS = keyList(['city', 'cityName', 'city_name']);
const LOCATION_HOLDERS = keyList(['location', 'metadata.location', 'payload.location']);
const VISIT_HOLDERS = keyList(['metadata.visit', 'payload.visit']);
const LAST_CITY_KEYS = keyList(['metadata.city', 'payload.city']);

const cityText = (value: unknown) => (typeof value === 'string' ? cleanCityName(value) : '');
const firstCity = (x: unknown, keys: Keys) => firstPicked(x, keys, cityText);

function cityOf(x: unknown): string {
  if (!isRecord(x)) return '';
  return (
    firstCity(x, CITY_KEYS) ||
    firstCity(firstRecord(x, LOCATION_HOLDERS), CITY_NAME_KEYS) ||
    firstCity(firstRecord(x, VISIT_HOLDERS), CITY_NAME_KEYS) ||
    firstCity(x, LAST_CITY_KEYS)
  );
}

const OWN_NAME_KEYS = keyList([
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
]);
const IDENTITY_NAME_KEYS = keyList(['visitorDisplayName', 'visitor_display_name']);
const PROFILE_HOLDERS = keyList(['profile', 'user', 'metadata.profile']);
const PROFILE_NAME_KEYS = keyList(['displayName', 'nickname', 'nickName', 'userName', 'username', 'screenName']);
const CHANNEL_CONTACT_HOLDERS = keyList([
  'channelContact',
  'channel_contact',
  'metadata.channelContact',
  'payload.channelContact',
]);
const CONTACT_NAME_KEYS = keyList(['displayName', 'display_name', 'nickname', 'nickName', 'userName', 'username']);
/** Read in the record's metadata, then in its payload. */
const META_NAME_KEYS = keyList(['displayName', 'display_name', 'nickname', 'nickName', 'name', 'userName', 'username']);
const METADATA = fieldKey('metadata');
const PAYLOAD = fieldKey('payload');
const VISITOR = fieldKey('visitor');
const DODAVAVI = fieldKey('dodavavi');
const CONTACT_HOLDERS = keyList(['contact', 'metadata.contact', 'payload.contact']);
const CONTACT_OBJECT_NAME_KEYS = keyList(['name', 'contactName', 'userName']);
const PLAIN_NAME_KEYS = keyList(['realName', 'real_name', 'contactName', 'contact_name', 'name']);
const RECORD_VISITOR_NAME_KEYS = keyList(['visitorName', 'visitor_name']);
const RECORD_CUSTOMER_NAME_KEYS = keyList(['dodavaviName', 'dodavavi_name']);

/** The first name under the keys that names someone in particular. */
function specificName(value: unknown): string {
  const text = textOf(value);
  return isSpecificName(text) ? text : '';
}

const firstSpecificName = (x: unknown, keys: Keys) => firstPicked(x, keys, specificName);

function nameOf(x: unknown): string {
  if (!isRecord(x)) return '';
  return (
    (readVisitorIdentity(x) ? '' : firstSpecificName(x, IDENTITY_NAME_KEYS)) ||
    firstSpecificName(x, OWN_NAME_KEYS) ||
    firstSpecificName(firstRecord(x, PROFILE_HOLDERS), PROFILE_NAME_KEYS) ||
    firstSpecificName(firstRecord(x, CHANNEL_CONTACT_HOLDERS), CONTACT_NAME_KEYS) ||
    firstSpecificName(readField(x, METADATA), META_NAME_KEYS) ||
    firstSpecificName(readField(x, PAYLOAD), META_NAME_KEYS) ||
    firstSpecificName(firstRecord(x, CONTACT_HOLDERS), CONTACT_OBJECT_NAME_KEYS) ||
    firstSpecificName(x, PLAIN_NAME_KEYS)
  );
}

function specificNameOf(record: unknown, visitor: unknown): string {
  return (
    nameOf(visitor) ||
    nameOf(readField(record, VISITOR)) ||
    firstSpecificName(record, RECORD_VISITOR_NAME_KEYS) ||
    nameOf(readField(record, DODAVAVI)) ||
    firstSpecificName(record, RECORD_CUSTOMER_NAME_KEYS) ||
    nameOf(record)
  );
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
].map(fieldKey);

const isAsciiAlphanumeric = (code: number) =>
  (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5a) || (code >= 0x61 && code <= 0x7a);

/** The last letters and digits of a text, at most `count`: picked from the end, not by a pattern over it all. */
function lastAlphanumerics(text: string, count: number): string {
  let code = '';
  for (let at = text.length - 1; at >= 0 && code.length < count; at -= 1) {
    if (isAsciiAlphanumeric(text.charCodeAt(at))) code = text.charAt(at) + code;
  }
  return code;
}

/** The last six letters and digits of an identifier, for a name like "访客 cdef12". */
function shortCode(value: unknown): string {
  const text = textOf(value);
  if (!text || isGenericVisitorWord(text)) return '';
  return lastAlphanumerics(text, 6) || text.replace(/\s+/g, '').slice(-6);
}

function firstShortCode(values: Iterable<unknown>): string {
  for (const value of values) {
    const code = shortCode(value);
    if (code) return code;
  }
  return '';
}

const identifiersOf = (x: unknown) => (isRecord(x) ? IDENTIFIER_KEYS.map((key) => readField(x, key)) : []);

function fallbackName(record: unknown, visitor: unknown, identifiers: readonly unknown[]): string {
  const code =
    firstShortCode(identifiers) || firstShortCode(identifiersOf(visitor)) || firstShortCode(identifiersOf(record));
  return code ? `访客 ${code}` : '访客';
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
    // Read in place: a joined "city + separator" text per lead costs more than the search.
    const lead = name.startsWith(c) ? CITY_LEADS.find((separator) => name.startsWith(separator, c.length)) : undefined;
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
  const nestedVisitor = readField(record, VISITOR);
  const nestedCustomer = readField(record, DODAVAVI);
  const identity = pickVisitorIdentity(
    options.identityContext ?? record,
    record,
    visitor,
    nestedVisitor,
    nestedCustomer,
  );
  if (identity) return formatVisitorDisplayName(identity);
  const city = cityOf(visitor) || cityOf(nestedVisitor) || cityOf(nestedCustomer) || cityOf(record);
  const name = specificNameOf(record, visitor) || fallbackName(record, visitor, options.identifiers ?? []);
  return withCityPrefix(name, city);
}

/** The name without a city in front of it. */
const withoutCity = (name: string) => splitAtSeparator(name)?.[1] ?? name;

/** Which of two names to show: a specific name is never replaced by a generic one. */
export function mergeVisitorDisplayName(current: string | undefined, incoming: string | undefined): string {
  const kept = (current ?? '').trim();
  const next = (incoming ?? '').trim();
  // A copy mostly brings the name already held: every rule below keeps it.
  if (next === kept) return kept;
  if (!next || isGenericVisitorWord(next)) return kept;
  if (withoutCity(kept) === withoutCity(next)) return splitAtSeparator(next) ? next : kept;
  if (isNumberedVisitorName(next) && kept && !isGenericVisitorWord(kept)) return kept;
  return next;
}
