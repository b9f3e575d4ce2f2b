import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { formatDateTime, toIsoString } from '../../../core/text/time';
import { channelOrFallback, numberOrUnset } from '../model/conversationHelpers';
import { normalizeNoteTimeline } from '../model/conversationText';
import type { ConversationItem } from '../model/conversationTypes';
import { eventObjects, eventText, keyMatch } from '../../../core/visitors/eventLookups';
import { readPromotionFields } from '../../../core/visitors/promotionFields';
import { isRecord, textOf, type AnyRecord } from '../../../core/records/readers';
import { isNumberedVisitorName, resolveVisitorDisplayName } from '../../../core/identity/visitorNames';
import { deriveVisitorPresentation, mergeVisitorPresentation } from '../../../core/visitors/visitorPresentation';
import {
  recordOrUnset,
  contextObjects,
  firstEventAddress,
  firstUsable,
  firstUsableText,
  keywordList,
  arrayOrEmpty,
} from './lookups';
import { mergeNoteLists } from './noteLists';
import type { DodavaviProfile } from './profileTypes';

const WIDGET_SOURCES = new Set(['widget', 'web_widget', 'brisel_widget']);

/** The first non-empty text of the values, else nothing. */
const first = (...values: unknown[]) => values.map(textOf).find(Boolean) || undefined;
const field = (record: AnyRecord | undefined, key: string) => record?.[key];
const metaContact = (record: AnyRecord | undefined) => recordOrUnset(recordOrUnset(record?.metadata)?.contact);
const isoOrUnset = (value: unknown) => (textOf(value) ? toIsoString(textOf(value)) || undefined : undefined);
const formatted = (value: unknown) => (textOf(value) ? formatDateTime(textOf(value)) : undefined);

/** The reading fields shared by both builders: where the visitor is and how the visitor came. */
function arrival(c: AnyRecord | undefined, v: AnyRecord | undefined, events: unknown[]) {
  const objects = contextObjects(c, v);
  const arrivalText = (keys: readonly string[]) =>
    firstUsableText(objects, keys) || eventText(events, keys) || undefined;
  const seoFromContext = keywordList(firstUsable(objects, ['seoKeywords', 'keywords', 'metaKeywords']));
  const seoFromEvents =
    events
      .map((event) =>
        keywordList(
          eventObjects(event)
            .map((object) => keyMatch(object, ['seoKeywords', 'keywords', 'metaKeywords']))
            .find((value) => value !== undefined),
        ),
      )
      .find((list) => list.length > 0) ?? [];
  const promotion = readPromotionFields(
    (_key, aliases) => firstUsableText(objects, aliases) || eventText(events, aliases),
  );
  return {
    currentPage: arrivalText(['currentPage', 'pageUrl', 'url']),
    pageTitle: arrivalText(['pageTitle', 'title', 'documentTitle']),
    entryKeyword: arrivalText(['entryKeyword', 'searchKeyword', 'keyword', 'utmTerm', 'utm_term']),
    searchEngine: arrivalText(['searchEngine', 'searchSource']),
    sourcePlatform: arrivalText(['sourcePlatform', 'platformName']),
    sourcePlatformCode: arrivalText(['sourcePlatformCode']),
    sourceType: arrivalText(['sourceType']),
    clickId: arrivalText(['clickId', 'clickID']),
    seoKeywords: seoFromContext.length ? seoFromContext : seoFromEvents,
    referrer: arrivalText(['referrer', 'referer']) || first(field(v, 'referrer'), field(c, 'referrer')),
    promotion: Object.keys(promotion).length ? promotion : undefined,
  };
}

function sourceOf(...values: unknown[]) {
  return values.map(textOf).find((value) => value && !WIDGET_SOURCES.has(value.toLowerCase())) || undefined;
}

function presenceSource(record: AnyRecord | undefined) {
  return {
    visitorPresenceSource: first(field(record, 'visitorPresenceSource'), field(record, 'visitor_presence_source')),
    visitorPresenceUpdatedAt: first(
      field(record, 'visitorPresenceUpdatedAt'),
      field(record, 'visitor_presence_updated_at'),
    ),
  };
}

function notesOf(k: ConversationItem, v: AnyRecord | undefined, fallback: unknown) {
  const lists = [
    k.noteTimeline,
    v?.latestConversation ? normalizeNoteTimeline(v.latestConversation) : undefined,
    ...arrayOrEmpty(v?.conversations).map((entry) => normalizeNoteTimeline(entry)),
  ];
  const noteTimeline = mergeNoteLists(...lists);
  return { noteTimeline, notes: noteTimeline.at(-1)?.content || first(fallback) };
}

/** Drops the absent fields, so a profile spreads only what it knows. */
function compact(profile: AnyRecord): DodavaviProfile {
  return Object.fromEntries(Object.entries(profile).filter(([, value]) => value !== undefined)) as DodavaviProfile;
}

function presentationOf(k: ConversationItem, v: AnyRecord | undefined, visitorId: string | undefined) {
  const own = deriveVisitorPresentation(v);
  const counts = Boolean(k.visitorId) && (!v || k.visitorId === visitorId);
  return mergeVisitorPresentation(counts ? k.visitorPresentation : undefined, own);
}

/** The profile of a customer record, with the visitor's record when there is one. */
export function profileFromDodavavi(
  customer: unknown,
  visitorProfile: unknown,
  conversation: ConversationItem,
): DodavaviProfile {
  const c = recordOrUnset(customer);
  const v = recordOrUnset(visitorProfile);
  const k = conversation;
  const events = arrayOrEmpty(v?.recentEvents);
  const read = arrival(c, v, events);
  const visitorId = first(
    field(v, 'id'),
    field(v, 'visitorId'),
    field(v, 'visitor_id'),
    field(c, 'visitorId'),
    k.visitorId,
  );
  const dodavaviId = first(
    field(c, 'dodavaviId'),
    field(c, 'dodavavi_id'),
    field(v, 'dodavaviId'),
    field(v, 'dodavavi_id'),
    k.dodavaviId,
  );
  const contact = (key: string) =>
    first(field(c, key), field(v, key), field(metaContact(c), key), field(metaContact(v), key));
  const profile = compact({
    id: first(field(c, 'id')),
    visitorId,
    dodavaviId,
    name: resolveVisitorDisplayName(c ?? {}, v, {
      identityContext: k ?? c,
      identifiers: [
        field(c, 'id'),
        field(v, 'dodavaviId'),
        field(v, 'dodavavi_id'),
        k.dodavaviId,
        field(v, 'id'),
        k.visitorId,
      ],
    }),
    avatarUrl: resolveAssetUrl(
      first(
        field(c, 'avatarUrl'),
        field(c, 'avatar_url'),
        field(c, 'avatar'),
        field(v, 'avatarUrl'),
        field(v, 'avatar_url'),
        field(v, 'avatar'),
        k.visitorAvatarUrl,
      ),
    ),
    email: contact('email'),
    phone: contact('phone'),
    wechat: contact('wechat'),
    company: first(field(c, 'company')),
    city: first(field(c, 'city'), field(v, 'city')),
    registerAt: formatted(field(c, 'createdAt')),
    lastSeen: formatted(first(field(c, 'lastContactAt'), field(v, 'lastSeenAt'), field(c, 'lastSeenAt'))),
    lastSeenAt: isoOrUnset(first(field(v, 'lastSeenAt'), field(v, 'last_seen_at'), field(c, 'lastSeenAt'))),
    ...read,
    currentPage:
      first(field(v, 'currentPage'), field(v, 'pageUrl'), field(v, 'page')) ||
      read.currentPage ||
      first(firstEventAddress(events), field(c, 'currentPage'), field(c, 'pageUrl'), field(c, 'page')),
    channel: channelOrFallback(first(field(v, 'channel')) ?? k.channel),
    avatarChannel: first(field(v, 'channel'), k.avatarChannel),
    source: sourceOf(field(v, 'source'), k.source, field(c, 'source')),
    totalConversations: numberOrUnset(field(v, 'conversationCount') ?? field(v, 'totalConversations')),
    status: first(field(v, 'status'), field(v, 'visitorStatus'))?.toLowerCase(),
    ...(v && (field(v, 'visitorPresenceSource') || field(v, 'visitor_presence_source'))
      ? presenceSource(v)
      : presenceSource(c)),
    visitorPresentation: presentationOf(k, v, visitorId),
    recentEvents: Array.isArray(v?.recentEvents) ? (v.recentEvents as AnyRecord[]) : [],
    ...notesOf(k, v, field(c, 'remark')),
  });
  return applyVisitorIdentity(profile, k ?? c, c, v);
}

/** The profile of a visitor without customer record; `{}` gives the placeholder of the conversation. */
export function profileFromVisitor(visitorProfile: unknown, conversation: ConversationItem): DodavaviProfile {
  const v = isRecord(visitorProfile) ? visitorProfile : {};
  const k = conversation;
  const events = arrayOrEmpty(v.recentEvents);
  const read = arrival(undefined, v, events);
  const visitorId = first(v.id, v.visitorId, v.visitor_id, k.visitorId);
  const resolved = resolveVisitorDisplayName(
    v,
    { name: k.visitor },
    {
      identityContext: k,
      identifiers: [
        v.dodavaviId,
        v.dodavavi_id,
        k.dodavaviId,
        v.anonymousId,
        v.anonymous_id,
        v.externalId,
        v.external_id,
        v.fingerprint,
        v.id,
        k.visitorId,
        k.id,
      ],
    },
  );
  const name = isNumberedVisitorName(k.visitor) && isNumberedVisitorName(resolved) ? k.visitor : resolved;
  const contact = (key: string) => first(v[key], field(metaContact(v), key));
  const profile = compact({
    id: first(v.id, k.visitorId, k.id),
    visitorId,
    dodavaviId: first(v.dodavaviId, v.dodavavi_id, k.dodavaviId),
    name,
    avatarUrl: resolveAssetUrl(first(v.avatarUrl, v.avatar_url, v.avatar, k.visitorAvatarUrl)),
    email: contact('email'),
    phone: contact('phone'),
    wechat: contact('wechat'),
    city: first(v.city),
    lastSeen: formatted(first(v.lastSeenAt, v.updatedAt)),
    lastSeenAt: isoOrUnset(first(v.lastSeenAt, v.updatedAt)),
    ...read,
    currentPage: first(v.currentPage, v.pageUrl, v.page) || read.currentPage || first(firstEventAddress(events)),
    channel: channelOrFallback(first(v.channel) ?? k.channel, channelOrFallback(k.channel)),
    avatarChannel: first(v.channel, k.avatarChannel),
    source: sourceOf(v.source, k.source),
    totalConversations: numberOrUnset(v.conversationCount ?? v.totalConversations),
    status: (first(v.status, v.visitorStatus) ?? first(k.visitorStatus))?.toLowerCase(),
    ...presenceSource(v),
    visitorPresentation:
      Boolean(k.visitorId) && k.visitorId === visitorId
        ? mergeVisitorPresentation(k.visitorPresentation, deriveVisitorPresentation(v))
        : deriveVisitorPresentation(v),
    recentEvents: Array.isArray(v.recentEvents) ? (v.recentEvents as AnyRecord[]) : [],
    ...notesOf(k, v, v.remark),
  });
  return applyVisitorIdentity(profile, k, v);
}
