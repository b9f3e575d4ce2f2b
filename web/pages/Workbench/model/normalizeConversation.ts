import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { resolveChannel, type ResolveChannelOptions } from '../../../core/identity/channelRules';
import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { listTimeLabel, numberOrUnset } from './conversationHelpers';
import { conversationSortTime } from './conversationOrder';
import { normalizeConversationStatus } from './conversationStatus';
import { carriesNoteFields, lastMessageText, normalizeNoteTimeline, parseTags } from './conversationText';
import type { ConversationItem } from './conversationTypes';
import { whileReading } from '../../../core/records/fieldTables';
import {
  firstPresent,
  firstText,
  fieldKey,
  isPresent,
  isRecord,
  heldCopy,
  keyList,
  readField,
  textOf,
  textOrUnset,
  type Keys,
} from '../../../core/records/readers';
import { isoTimeOrUnset, rawTimeText } from './times';
import { readVisitorFlag } from '../../../core/visitors/visitorFlags';
import { resolveVisitorDisplayName } from '../../../core/identity/visitorNames';
import { deriveVisitorPresentation } from '../../../core/visitors/visitorPresentation';
import { presenceSourceFields } from '../../../core/visitors/visitorPresence';

const VISITOR_AVATAR_KEYS = keyList(['avatarUrl', 'avatar_url', 'avatar']);
const RECORD_AVATAR_KEYS = keyList([
  'visitorAvatarUrl',
  'visitor_avatar_url',
  'visitor.avatarUrl',
  'visitor.avatar_url',
  'visitor.avatar',
  'dodavaviAvatarUrl',
  'dodavavi_avatar_url',
  'dodavavi.avatarUrl',
  'dodavavi.avatar_url',
  'dodavavi.avatar',
]);
const TAG_KEYS = keyList(['tags', 'conversationTags', 'conversation_tags', 'labels', 'visitor.tags', 'dodavavi.tags']);

const LAST_VISITOR_MESSAGE_AT_KEYS = keyList(['lastVisitorMessageAt', 'last_visitor_message_at']);
const LAST_AGENT_REPLY_AT_KEYS = keyList(['lastAgentReplyAt', 'last_agent_reply_at']);
const STARTED_AT_KEYS = keyList(['startedAt', 'started_at']);
const CREATED_AT_KEYS = keyList(['createdAt', 'created_at']);
const CLOSED_AT_KEYS = keyList(['closedAt', 'closed_at']);
const WORKBENCH_ACTIVITY_AT_KEYS = keyList(['workbenchActivityAt', 'workbench_activity_at']);
const WORKBENCH_ARCHIVED_AT_KEYS = keyList(['workbenchArchivedAt', 'workbench_archived_at']);
const UPDATED_AT_KEYS = keyList(['updatedAt', 'updated_at']);
const RATING_INVITED_AT_KEYS = keyList(['ratingInvitedAt', 'rating_invited_at']);
const FIRST_RESPONSE_SECONDS_KEYS = [fieldKey('firstResponseSeconds'), fieldKey('first_response_seconds')];
const RATING_SCORE_KEYS = keyList(['ratingScore', 'rating_score', 'rating.score']);
const MESSAGE_CAPABILITIES_KEYS = keyList(['messageCapabilities', 'message_capabilities']);
const CHANNEL_KEYS = keyList(['channel']);
const WIDGET_STYLE_ID_KEYS = keyList(['widgetStyleId', 'widget_style_id']);
const VISITOR_ID_KEYS = keyList(['visitorId', 'visitor_id', 'visitor.id']);
const DODAVAVI_ID_KEYS = keyList(['dodavaviId', 'dodavavi_id', 'dodavavi.id']);
const SOURCE_KEYS = keyList(['source']);
const CHANNEL_ACCOUNT_ID_KEYS = keyList(['channelAccountId', 'channel_account_id']);
const CHANNEL_ACCOUNT_NAME_KEYS = keyList(['channelAccountName', 'channel_account_name']);
const ASSIGNED_AGENT_ID_KEYS = keyList(['assignedAgentId', 'assigned_agent_id']);
const ASSIGNED_GROUP_ID_KEYS = keyList(['assignedGroupId', 'assigned_group_id']);
const VISITOR_RECORD_STATUS_KEYS = keyList(['status', 'visitorStatus']);
const RECORD_VISITOR_STATUS_KEYS = keyList([
  'visitor.status',
  'visitor.visitorStatus',
  'visitorStatus',
  'visitor_status',
]);
const VISITOR_RECORD_LAST_SEEN_KEYS = keyList(['lastSeenAt', 'last_seen_at']);
const RECORD_LAST_SEEN_KEYS = keyList([
  'visitor.lastSeenAt',
  'visitor.last_seen_at',
  'visitorLastSeenAt',
  'visitor_last_seen_at',
  'lastSeenAt',
  'last_seen_at',
]);
const RECORD_PAGE_KEYS = keyList(['visitorCurrentPage', 'visitor_current_page']);
const VISITOR_RECORD_PAGE_KEYS = keyList(['currentPage', 'pageUrl', 'page']);
const NESTED_VISITOR_PAGE_KEYS = keyList(['visitor.currentPage', 'visitor.pageUrl', 'visitor.page']);
const INTERNAL_NOTES_KEYS = keyList(['internalNotes', 'internal_notes']);
const RATING_ID_KEYS = keyList(['ratingId', 'rating_id', 'rating.id']);
const RATING_COMMENT_KEYS = keyList(['ratingComment', 'rating_comment', 'rating.comment']);
const RATING_CREATED_AT_KEYS = keyList(['ratingCreatedAt', 'rating_created_at', 'rating.createdAt']);
const RATING_INVITED_KEYS = ['ratingInvited', 'rating_invited', 'ratingInvitedAt', 'rating_invited_at'].map(fieldKey);
const ID = fieldKey('id');
const DODAVAVI_ID = fieldKey('dodavaviId');
const DODAVAVI_ID_SNAKE = fieldKey('dodavavi_id');
const VISITOR_ID = fieldKey('visitorId');
const CHANNEL = fieldKey('channel');
const UNREAD_COUNT = fieldKey('unreadCount');
const PRIORITY = fieldKey('priority');
const TAGS = fieldKey('tags');
const VISITOR = fieldKey('visitor');
const DODAVAVI = fieldKey('dodavavi');

const WEB_FALLBACK: ResolveChannelOptions = { fallback: 'web' };

const isoOf = (record: unknown, keys: Keys) => isoTimeOrUnset(firstPresent(record, keys));
const rawTimeOf = (record: unknown, keys: Keys) => rawTimeText(firstPresent(record, keys));

/** A present value stays, even when empty. */
function presentText(record: unknown, keys: Keys): string | undefined {
  const value = firstPresent(record, keys);
  return value === undefined ? undefined : textOf(value);
}

function firstResponseSeconds(record: unknown): number | undefined {
  for (const key of FIRST_RESPONSE_SECONDS_KEYS) {
    const seconds = numberOrUnset(readField(record, key));
    if (seconds) return seconds;
  }
  return undefined;
}

function ratingInvited(record: unknown): boolean {
  for (const key of RATING_INVITED_KEYS) if (readField(record, key)) return true;
  return false;
}

function ratingScore(record: unknown): number | undefined {
  const value = firstPresent(record, RATING_SCORE_KEYS);
  return numberOrUnset(value);
}

function tagsOf(record: unknown, visitor: unknown): string[] | undefined {
  const tags = firstPresent(record, TAG_KEYS);
  if (tags !== undefined) return parseTags(tags);
  const visitorTags = readField(visitor, TAGS);
  return isPresent(visitorTags) ? parseTags(visitorTags) : undefined;
}

/** The workbench's form of a server conversation; `visitor` is an optional visitor record. */
export function normalizeConversation(record: unknown, visitor?: unknown, now: number = Date.now()): ConversationItem {
  return whileReading(() => readConversation(record, visitor, now));
}

function readConversation(record: unknown, visitor: unknown, now: number): ConversationItem {
  const flag = readVisitorFlag(record) ?? readVisitorFlag(visitor);
  const presenceFields = presenceSourceFields(isRecord(visitor) ? visitor : record);
  const lastVisitorMessageAt = rawTimeOf(record, LAST_VISITOR_MESSAGE_AT_KEYS);
  const lastAgentReplyAt = isoOf(record, LAST_AGENT_REPLY_AT_KEYS);
  const startedAt = isoOf(record, STARTED_AT_KEYS);
  const createdAt = isoOf(record, CREATED_AT_KEYS);
  const sortTime = conversationSortTime({ lastVisitorMessageAt, lastAgentReplyAt, startedAt, createdAt });
  const noteTimeline = carriesNoteFields(record) ? normalizeNoteTimeline(record) : undefined;
  const capabilities = firstPresent(record, MESSAGE_CAPABILITIES_KEYS);
  const avatar = firstText(visitor, VISITOR_AVATAR_KEYS) || firstText(record, RECORD_AVATAR_KEYS);
  const item: ConversationItem = {
    id: textOrUnset(textOf(readField(record, ID))),
    avatarChannel: textOrUnset(firstText(record, CHANNEL_KEYS) || firstText(visitor, CHANNEL_KEYS)),
    visitorPresentation: deriveVisitorPresentation(visitor, record),
    widgetStyleId: textOrUnset(firstText(record, WIDGET_STYLE_ID_KEYS)),
    visitorFlagColor: flag?.color,
    visitorFlagUpdatedAt: flag?.updatedAt,
    visitorId: textOrUnset(firstText(record, VISITOR_ID_KEYS)),
    dodavaviId: textOrUnset(firstText(record, DODAVAVI_ID_KEYS)),
    visitorAvatarUrl: resolveAssetUrl(avatar),
    visitor: resolveVisitorDisplayName(record, visitor, {
      identifiers: [
        readField(record, DODAVAVI_ID),
        readField(visitor, DODAVAVI_ID),
        readField(visitor, DODAVAVI_ID_SNAKE),
        readField(record, VISITOR_ID),
        readField(visitor, ID),
      ],
    }),
    source: firstText(record, SOURCE_KEYS) || firstText(visitor, SOURCE_KEYS) || '在线接入',
    channel: resolveChannel(readField(record, CHANNEL), {
      fallback: resolveChannel(readField(visitor, CHANNEL), WEB_FALLBACK),
    }),
    channelAccountId: presentText(record, CHANNEL_ACCOUNT_ID_KEYS),
    channelAccountName: presentText(record, CHANNEL_ACCOUNT_NAME_KEYS),
    lastMessage: lastMessageText(record),
    unread: numberOrUnset(readField(record, UNREAD_COUNT)) ?? 0,
    time: sortTime ? listTimeLabel(sortTime, now) : '刚刚',
    status: normalizeConversationStatus(record),
    assignedAgentId: textOrUnset(firstText(record, ASSIGNED_AGENT_ID_KEYS)),
    assignedGroupId: textOrUnset(firstText(record, ASSIGNED_GROUP_ID_KEYS)),
    startedAt,
    closedAt: isoOf(record, CLOSED_AT_KEYS),
    workbenchActivityAt: isoOf(record, WORKBENCH_ACTIVITY_AT_KEYS),
    workbenchArchivedAt: isoOf(record, WORKBENCH_ARCHIVED_AT_KEYS),
    createdAt,
    lastAgentReplyAt,
    updatedAt: rawTimeOf(record, UPDATED_AT_KEYS),
    lastVisitorMessageAt,
    firstResponseSeconds: firstResponseSeconds(record),
    visitorStatus: (
      firstText(visitor, VISITOR_RECORD_STATUS_KEYS) || firstText(record, RECORD_VISITOR_STATUS_KEYS)
    ).toLowerCase(),
    visitorPresenceSource: presenceFields.visitorPresenceSource,
    visitorPresenceUpdatedAt: presenceFields.visitorPresenceUpdatedAt,
    visitorLastSeenAt: isoTimeOrUnset(
      firstPresent(visitor, VISITOR_RECORD_LAST_SEEN_KEYS) ?? firstPresent(record, RECORD_LAST_SEEN_KEYS),
    ),
    visitorCurrentPage: textOrUnset(
      firstText(record, RECORD_PAGE_KEYS) ||
        firstText(visitor, VISITOR_RECORD_PAGE_KEYS) ||
        firstText(record, NESTED_VISITOR_PAGE_KEYS),
    ),
    tags: tagsOf(record, visitor),
    internalNotes: firstPresent(record, INTERNAL_NOTES_KEYS),
    noteTimeline,
    notes: noteTimeline?.[noteTimeline.length - 1]?.content,
    vip: (numberOrUnset(readField(record, PRIORITY)) ?? 0) > 0,
    messageCapabilities: isRecord(capabilities) ? capabilities : undefined,
    ratingId: textOrUnset(firstText(record, RATING_ID_KEYS)),
    ratingScore: ratingScore(record),
    ratingComment: textOrUnset(firstText(record, RATING_COMMENT_KEYS)),
    ratingCreatedAt: isoTimeOrUnset(firstPresent(record, RATING_CREATED_AT_KEYS)),
    ratingInvited: ratingInvited(record),
    ratingInvitedAt: isoOf(record, RATING_INVITED_AT_KEYS),
  };
  return applyVisitorIdentity(heldCopy(item), record, visitor, readField(record, VISITOR), readField(record, DODAVAVI));
}
