import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { formatTimeHm } from '../../../core/text/time';
import { contentPlainText, messageContentSource } from '../../../core/records/messageContent';
import {
  AGENT_SHOWN_KINDS,
  messageConversationId,
  messageSentAt,
  RATING_INVITE_CONTENT,
} from '../../../core/records/messageRecords';
import { kindOf, kindPlaceholder } from './conversationText';
import { readAttachment } from './messageAttachment';
import { deliverySendStatus, readMessageDelivery } from './messageDelivery';
import { partOf } from './messageIdentity';
import { readQuotedMessage } from './messageQuote';
import { MESSAGE_TYPES, type ChatMessage, type MessageFrom, type MessageType } from './messageTypes';
import { readLegacyDelivery } from './legacyDelivery';
import { whileReading } from '../../../core/records/fieldTables';
import { firstPresent, firstText, isRecord, keyList, read, textOf, textOrUnset } from '../../../core/records/readers';
import { rawTimeText } from './times';
import { wechatEmojiToText } from './wechatEmoji';

const SENDER_ID_FIELDS = ['senderId', 'sender_id', 'sender.id', 'agentId', 'agent_id', 'agent.id'];
const SENDER_NAME_FIELDS = ['senderName', 'sender_name', 'sender.name'];
const SENDER_AVATAR_FIELDS = [
  'senderAvatarUrl',
  'sender_avatar_url',
  'senderAvatar',
  'sender_avatar',
  'sender.avatarUrl',
  'sender.avatar_url',
  'sender.avatar',
];
const avatarKeysOf = (prefix: string) => [
  `${prefix}AvatarUrl`,
  `${prefix}_avatar_url`,
  `${prefix}.avatarUrl`,
  `${prefix}.avatar_url`,
  `${prefix}.avatar`,
];
const VISITOR_NAME_FIELDS = [
  ...SENDER_NAME_FIELDS,
  'visitorName',
  'visitor_name',
  'visitor.name',
  'dodavaviName',
  'dodavavi_name',
  'dodavavi.name',
];
const VISITOR_AVATAR_FIELDS = [...SENDER_AVATAR_FIELDS, ...avatarKeysOf('visitor'), ...avatarKeysOf('dodavavi')];
const AGENT_NAME_FIELDS = [
  ...SENDER_NAME_FIELDS,
  'agentName',
  'agent_name',
  'agent.name',
  'assignedAgentName',
  'assigned_agent_name',
  'assignedAgent.name',
  'conversation.assignedAgentName',
  'conversation.agentName',
  'conversation.assignedAgent.name',
  'conversation.agent.name',
];
const nestedAvatarKeys = (path: string) => [`${path}.avatarUrl`, `${path}.avatar_url`, `${path}.avatar`];
const AGENT_AVATAR_FIELDS = [
  ...SENDER_AVATAR_FIELDS,
  'agentAvatarUrl',
  'agent_avatar_url',
  ...nestedAvatarKeys('agent'),
  'assignedAgentAvatarUrl',
  'assigned_agent_avatar_url',
  ...nestedAvatarKeys('assignedAgent'),
  'conversation.assignedAgentAvatarUrl',
  'conversation.agentAvatarUrl',
  ...nestedAvatarKeys('conversation.assignedAgent'),
  ...nestedAvatarKeys('conversation.agent'),
];
const SENDER_ID_KEYS = keyList(SENDER_ID_FIELDS);
const SENDER_NAME_KEYS = keyList(SENDER_NAME_FIELDS);
const SENDER_AVATAR_KEYS = keyList(SENDER_AVATAR_FIELDS);
const VISITOR_NAME_KEYS = keyList(VISITOR_NAME_FIELDS);
const VISITOR_AVATAR_KEYS = keyList(VISITOR_AVATAR_FIELDS);
const AGENT_NAME_KEYS = keyList(AGENT_NAME_FIELDS);
const AGENT_AVATAR_KEYS = keyList(AGENT_AVATAR_FIELDS);

const RATING_INVITE_WORDS = new Set(['rating_invite', 'rating-invite', 'rating.invite']);
const RATING_INVITE_TEXT = /邀请.*评价|服务.*评价|做出评价/;

const escapeForPattern = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

interface MessageIds {
  conversationId: string;
  clientMessageId: string;
}

function isWelcomeImagePart(record: unknown, sender: string, kind: string, ids: MessageIds): boolean {
  const { conversationId, clientMessageId } = ids;
  if (sender !== 'system' || kind !== 'image' || !conversationId || !firstText(record, SENDER_ID_KEYS)) return false;
  const welcome = new RegExp(`^conversation-start:welcome:${escapeForPattern(conversationId)}(?::\\d+)?:part:\\d+$`);
  return welcome.test(clientMessageId);
}

interface Classification {
  from: MessageFrom;
  system: boolean;
}

function classify(record: unknown, sender: string, kind: string, ids: MessageIds): Classification {
  // The agent's identity is looked for only where it matters: dozens of spellings.
  const agentIdentity = () =>
    Boolean(
      firstText(record, SENDER_ID_KEYS) || firstText(record, AGENT_NAME_KEYS) || firstText(record, AGENT_AVATAR_KEYS),
    );
  const shownAsAgent =
    (AGENT_SHOWN_KINDS.has(kind) && agentIdentity()) || isWelcomeImagePart(record, sender, kind, ids);
  const system = !shownAsAgent && (sender === 'system' || kind === 'system');
  return { from: sender === 'visitor' ? 'visitor' : system ? 'system' : 'agent', system };
}

function senderFields(record: unknown, from: MessageFrom): { name: string; avatar: string } {
  if (from === 'visitor')
    return { name: firstText(record, VISITOR_NAME_KEYS), avatar: firstText(record, VISITOR_AVATAR_KEYS) };
  if (from === 'system')
    return { name: firstText(record, SENDER_NAME_KEYS), avatar: firstText(record, SENDER_AVATAR_KEYS) };
  return { name: firstText(record, AGENT_NAME_KEYS), avatar: firstText(record, AGENT_AVATAR_KEYS) };
}

function messageType(isRatingInvite: boolean, system: boolean, kind: string, attachmentType?: string): MessageType {
  if (isRatingInvite) return 'rating_invite';
  if (system) return 'system';
  if (kind === 'voice') return 'voice';
  const type = attachmentType ?? kind;
  return (MESSAGE_TYPES as readonly string[]).includes(type) ? (type as MessageType) : 'text';
}

const BATCH_PART_INDEX_KEYS = keyList(['batchPartIndex', 'batch_part_index']);
const SENDER_TYPE_KEYS = keyList(['senderType', 'sender_type']);
const MESSAGE_KIND_KEYS = keyList(['messageType', 'message_type', 'type']);
const CLIENT_MESSAGE_ID_KEYS = keyList(['clientMessageId', 'client_message_id']);
const MESSAGE_TYPE_KEYS = keyList(['messageType', 'message_type']);
const OWN_SENDER_ID_KEYS = keyList(['senderId', 'sender_id', 'sender.id']);

function batchPartIndex(record: unknown, clientMessageId: string): number | undefined {
  const index = firstPresent(record, BATCH_PART_INDEX_KEYS);
  if (typeof index === 'number' && Number.isFinite(index) && index !== 0) return index;
  return partOf(clientMessageId)?.index;
}

/** The workbench's form of a server message. */
export function normalizeMessage(record: unknown): ChatMessage {
  return whileReading(() => readMessage(record));
}

function readMessage(record: unknown): ChatMessage {
  const sender = firstText(record, SENDER_TYPE_KEYS).toLowerCase();
  const kind = kindOf(firstPresent(record, MESSAGE_KIND_KEYS));
  const conversationId = messageConversationId(record);
  const clientMessageId = firstText(record, CLIENT_MESSAGE_ID_KEYS);
  const { from, system } = classify(record, sender, kind, { conversationId, clientMessageId });
  const welcomeFormatting = textOf(firstPresent(record, MESSAGE_TYPE_KEYS)).toLowerCase() === 'welcome';

  const content = messageContentSource(record);
  const plain = wechatEmojiToText(contentPlainText(content));
  const ownType = textOf(firstPresent(record, MESSAGE_KIND_KEYS)).toLowerCase();
  const isRatingInvite = RATING_INVITE_WORDS.has(ownType) || (sender === 'system' && RATING_INVITE_TEXT.test(plain));
  const attachment = readAttachment(record, plain, kind);
  const type = messageType(isRatingInvite, system, kind, attachment?.type);
  const shownText = plain || (isRatingInvite ? RATING_INVITE_CONTENT : kindPlaceholder(type));

  const delivery = readMessageDelivery(record);
  const legacy = readLegacyDelivery(record);
  const senderInfo = senderFields(record, from);
  const sentAt = messageSentAt(record);
  let sendStatus: string | undefined;
  if (delivery) sendStatus = deliverySendStatus(delivery);
  else if (sender === 'agent' && !system && legacy.failed) sendStatus = 'failed';
  else if (legacy.record?.status === 'pending' || legacy.record?.status === 'processing') sendStatus = 'pending';

  const message: ChatMessage = {
    id: textOrUnset(textOf(read(record, 'id'))),
    conversationId: textOrUnset(conversationId),
    clientMessageId: textOrUnset(clientMessageId),
    senderId: textOrUnset(firstText(record, OWN_SENDER_ID_KEYS)),
    senderType: textOrUnset(sender),
    from,
    content: shownText,
    // Sanitised when first shown (`messageHtml`), not for every message read; typed text is never markup.
    unsanitizedHtml: content.rich && content.source.includes('<') ? content.source : undefined,
    welcomeFormatting,
    time: formatTimeHm(typeof sentAt === 'string' || typeof sentAt === 'number' ? sentAt : null) || '刚刚',
    timestamp: rawTimeText(sentAt),
    senderName: textOrUnset(senderInfo.name),
    senderAvatarUrl: resolveAssetUrl(senderInfo.avatar),
    type,
    sendStatus,
    sendError: delivery?.error ?? (legacy.failed ? textOrUnset(legacy.record?.error ?? '') : undefined),
    delivery,
    deliveryVersion: delivery?.version,
    channelDelivery: legacy.record,
    quotedMessage: readQuotedMessage(record),
    batchPartIndex: batchPartIndex(record, clientMessageId),
    attachment,
  };
  return sender === 'visitor' ? applyVisitorIdentity(message, record) : message;
}

/** The messages of a send or realtime result: a batch, else the result itself. */
export function normalizeMessageBatch(result: unknown): ChatMessage[] {
  if (!isRecord(result)) return [];
  const batch = [result.batchMessages, result.messages].find(Array.isArray) as unknown[] | undefined;
  return (batch ?? [result])
    .filter((entry) => textOf(read(entry, 'id')) || firstText(entry, CLIENT_MESSAGE_ID_KEYS))
    .map(normalizeMessage);
}
