import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { resolveChannel } from '../../../core/identity/channelRules';
import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { listTimeLabel, numberOrUnset } from './conversationHelpers';
import { conversationSortTime } from './conversationOrder';
import { normalizeConversationStatus } from './conversationStatus';
import { carriesNoteFields, lastMessageText, normalizeNoteTimeline, parseTags } from './conversationText';
import type { ConversationItem } from './conversationTypes';
import { firstPresent, firstText, firstTextOf, isPresent, isRecord, read, textOf, textOrUnset } from './recordFields';
import { isoTimeOrUnset, rawTimeText } from './times';
import { readVisitorFlag } from './visitorFlags';
import { resolveVisitorDisplayName } from './visitorNames';
import { deriveVisitorPresentation } from './visitorPresentation';
import { presenceSourceFields } from './visitorPresence';

const VISITOR_AVATAR_KEYS = ['avatarUrl', 'avatar_url', 'avatar'];
const RECORD_AVATAR_KEYS = [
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
];
const TAG_KEYS = ['tags', 'conversationTags', 'conversation_tags', 'labels', 'visitor.tags', 'dodavavi.tags'];

const isoOf = (record: unknown, camel: string, snake: string) => isoTimeOrUnset(firstPresent(record, [camel, snake]));
const rawTimeOf = (record: unknown, camel: string, snake: string) => rawTimeText(firstPresent(record, [camel, snake]));

/** A present value stays, even when empty. */
function presentText(record: unknown, keys: readonly string[]): string | undefined {
  const value = firstPresent(record, keys);
  return value === undefined ? undefined : textOf(value);
}

function firstResponseSeconds(record: unknown): number | undefined {
  for (const key of ['firstResponseSeconds', 'first_response_seconds']) {
    const seconds = numberOrUnset(read(record, key));
    if (seconds) return seconds;
  }
  return undefined;
}

function ratingScore(record: unknown): number | undefined {
  const value = firstPresent(record, ['ratingScore', 'rating_score', 'rating.score']);
  return numberOrUnset(value);
}

function tagsOf(record: unknown, visitor: unknown): string[] | undefined {
  for (const key of TAG_KEYS) {
    const value = read(record, key);
    if (isPresent(value)) return parseTags(value);
  }
  const visitorTags = read(visitor, 'tags');
  return isPresent(visitorTags) ? parseTags(visitorTags) : undefined;
}

/** The workbench's form of a server conversation; `visitor` is an optional visitor record. */
export function normalizeConversation(record: unknown, visitor?: unknown, now: number = Date.now()): ConversationItem {
  const flag = readVisitorFlag(record) ?? readVisitorFlag(visitor);
  const presenceFields = presenceSourceFields(isRecord(visitor) ? visitor : record);
  const lastVisitorMessageAt = rawTimeOf(record, 'lastVisitorMessageAt', 'last_visitor_message_at');
  const lastAgentReplyAt = isoOf(record, 'lastAgentReplyAt', 'last_agent_reply_at');
  const startedAt = isoOf(record, 'startedAt', 'started_at');
  const createdAt = isoOf(record, 'createdAt', 'created_at');
  const sortTime = conversationSortTime({ lastVisitorMessageAt, lastAgentReplyAt, startedAt, createdAt });
  const noteTimeline = carriesNoteFields(record) ? normalizeNoteTimeline(record) : undefined;
  const capabilities = firstPresent(record, ['messageCapabilities', 'message_capabilities']);
  const avatar = firstText(visitor, VISITOR_AVATAR_KEYS) || firstText(record, RECORD_AVATAR_KEYS);
  const item: ConversationItem = {
    id: textOrUnset(textOf(read(record, 'id'))),
    avatarChannel: textOrUnset(firstTextOf([record, visitor], ['channel'])),
    visitorPresentation: deriveVisitorPresentation(visitor, record),
    widgetStyleId: textOrUnset(firstText(record, ['widgetStyleId', 'widget_style_id'])),
    visitorFlagColor: flag?.color,
    visitorFlagUpdatedAt: flag?.updatedAt,
    visitorId: textOrUnset(firstText(record, ['visitorId', 'visitor_id', 'visitor.id'])),
    dodavaviId: textOrUnset(firstText(record, ['dodavaviId', 'dodavavi_id', 'dodavavi.id'])),
    visitorAvatarUrl: resolveAssetUrl(avatar),
    visitor: resolveVisitorDisplayName(record, visitor, {
      identifiers: [
        read(record, 'dodavaviId'),
        read(visitor, 'dodavaviId'),
        read(visitor, 'dodavavi_id'),
        read(record, 'visitorId'),
        read(visitor, 'id'),
      ],
    }),
    source: firstTextOf([record, visitor], ['source']) || '在线接入',
    channel: resolveChannel(read(record, 'channel'), {
      fallback: resolveChannel(read(visitor, 'channel'), { fallback: 'web' }),
    }),
    channelAccountId: presentText(record, ['channelAccountId', 'channel_account_id']),
    channelAccountName: presentText(record, ['channelAccountName', 'channel_account_name']),
    lastMessage: lastMessageText(record),
    unread: numberOrUnset(read(record, 'unreadCount')) ?? 0,
    time: sortTime ? listTimeLabel(sortTime, now) : '刚刚',
    status: normalizeConversationStatus(record),
    assignedAgentId: textOrUnset(firstText(record, ['assignedAgentId', 'assigned_agent_id'])),
    assignedGroupId: textOrUnset(firstText(record, ['assignedGroupId', 'assigned_group_id'])),
    startedAt,
    closedAt: isoOf(record, 'closedAt', 'closed_at'),
    workbenchActivityAt: isoOf(record, 'workbenchActivityAt', 'workbench_activity_at'),
    workbenchArchivedAt: isoOf(record, 'workbenchArchivedAt', 'workbench_archived_at'),
    createdAt,
    lastAgentReplyAt,
    updatedAt: rawTimeOf(record, 'updatedAt', 'updated_at'),
    lastVisitorMessageAt,
    firstResponseSeconds: firstResponseSeconds(record),
    visitorStatus: (
      firstText(visitor, ['status', 'visitorStatus']) ||
      firstText(record, ['visitor.status', 'visitor.visitorStatus', 'visitorStatus', 'visitor_status'])
    ).toLowerCase(),
    visitorPresenceSource: presenceFields.visitorPresenceSource,
    visitorPresenceUpdatedAt: presenceFields.visitorPresenceUpdatedAt,
    visitorLastSeenAt: isoTimeOrUnset(
      firstPresent(visitor, ['lastSeenAt', 'last_seen_at']) ??
        firstPresent(record, [
          'visitor.lastSeenAt',
          'visitor.last_seen_at',
          'visitorLastSeenAt',
          'visitor_last_seen_at',
          'lastSeenAt',
          'last_seen_at',
        ]),
    ),
    visitorCurrentPage: textOrUnset(
      firstText(record, ['visitorCurrentPage', 'visitor_current_page']) ||
        firstText(visitor, ['currentPage', 'pageUrl', 'page']) ||
        firstText(record, ['visitor.currentPage', 'visitor.pageUrl', 'visitor.page']),
    ),
    tags: tagsOf(record, visitor),
    internalNotes: firstPresent(record, ['internalNotes', 'internal_notes']),
    noteTimeline,
    notes: noteTimeline?.[noteTimeline.length - 1]?.content,
    vip: (numberOrUnset(read(record, 'priority')) ?? 0) > 0,
    messageCapabilities: isRecord(capabilities) ? capabilities : undefined,
    ratingId: textOrUnset(firstText(record, ['ratingId', 'rating_id', 'rating.id'])),
    ratingScore: ratingScore(record),
    ratingComment: textOrUnset(firstText(record, ['ratingComment', 'rating_comment', 'rating.comment'])),
    ratingCreatedAt: isoTimeOrUnset(firstPresent(record, ['ratingCreatedAt', 'rating_created_at', 'rating.createdAt'])),
    ratingInvited: ['ratingInvited', 'rating_invited', 'ratingInvitedAt', 'rating_invited_at'].some((key) =>
      Boolean(read(record, key)),
    ),
    ratingInvitedAt: isoOf(record, 'ratingInvitedAt', 'rating_invited_at'),
  };
  return applyVisitorIdentity(item, record, visitor, read(record, 'visitor'), read(record, 'dodavavi'));
}
