import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { formatTimeHm } from '../../../core/text/time';
import { kindOf, kindPlaceholder, summaryText } from './conversationText';
import { readAttachment } from './messageAttachment';
import { deliverySendStatus, readMessageDelivery } from './messageDelivery';
import { partOf } from './messageIdentity';
import { readQuotedMessage } from './messageQuote';
import { MESSAGE_TYPES, type ChatMessage, type MessageFrom, type MessageType } from './messageTypes';
import { readLegacyDelivery } from './legacyDelivery';
import { whileReading } from './fieldTables';
import { firstPresent, firstText, isRecord, read, textOf, textOrUnset } from './recordFields';
import { rawTimeText } from './times';

const SENDER_ID_KEYS = ['senderId', 'sender_id', 'sender.id', 'agentId', 'agent_id', 'agent.id'];
const SENDER_NAME_KEYS = ['senderName', 'sender_name', 'sender.name'];
const SENDER_AVATAR_KEYS = [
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
const VISITOR_NAME_KEYS = [
  ...SENDER_NAME_KEYS,
  'visitorName',
  'visitor_name',
  'visitor.name',
  'dodavaviName',
  'dodavavi_name',
  'dodavavi.name',
];
const VISITOR_AVATAR_KEYS = [...SENDER_AVATAR_KEYS, ...avatarKeysOf('visitor'), ...avatarKeysOf('dodavavi')];
const AGENT_NAME_KEYS = [
  ...SENDER_NAME_KEYS,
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
const AGENT_AVATAR_KEYS = [
  ...SENDER_AVATAR_KEYS,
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

/** Kinds an agent's tools send that are shown as the agent's own messages. */
const AGENT_SHOWN_KINDS = new Set([
  'agent_timeout',
  'quick_action_reply',
  'rating_invite',
  'rating_thank_you',
  'conversation_closed',
  'welcome',
  'enter_page',
]);
const RATING_INVITE_WORDS = new Set(['rating_invite', 'rating-invite', 'rating.invite']);
const RATING_INVITE_TEXT = /邀请.*评价|服务.*评价|做出评价/;
const RATING_INVITE_CONTENT = '客服邀请您对本次服务进行评价。';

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

function batchPartIndex(record: unknown, clientMessageId: string): number | undefined {
  const index = firstPresent(record, ['batchPartIndex', 'batch_part_index']);
  if (typeof index === 'number' && Number.isFinite(index) && index !== 0) return index;
  return partOf(clientMessageId)?.index;
}

/** The workbench's form of a server message. */
export function normalizeMessage(record: unknown): ChatMessage {
  return whileReading(() => readMessage(record));
}

function readMessage(record: unknown): ChatMessage {
  const sender = firstText(record, ['senderType', 'sender_type']).toLowerCase();
  const kind = kindOf(firstPresent(record, ['messageType', 'message_type', 'type']));
  const conversationId = firstText(record, ['conversationId', 'conversation_id', 'conversation.id']);
  const clientMessageId = firstText(record, ['clientMessageId', 'client_message_id']);
  const { from, system } = classify(record, sender, kind, { conversationId, clientMessageId });
  const welcomeFormatting = textOf(firstPresent(record, ['messageType', 'message_type'])).toLowerCase() === 'welcome';

  const source = firstText(record, ['contentHtml', 'content_html']) || textOf(read(record, 'content'));
  const plain = summaryText(source);
  const ownType = textOf(firstPresent(record, ['messageType', 'message_type', 'type'])).toLowerCase();
  const isRatingInvite = RATING_INVITE_WORDS.has(ownType) || (sender === 'system' && RATING_INVITE_TEXT.test(plain));
  const attachment = readAttachment(record, plain, kind);
  const type = messageType(isRatingInvite, system, kind, attachment?.type);
  const content = plain || (isRatingInvite ? RATING_INVITE_CONTENT : kindPlaceholder(type));

  const delivery = readMessageDelivery(record);
  const legacy = readLegacyDelivery(record);
  const senderInfo = senderFields(record, from);
  const sentAt = firstPresent(record, ['sentAt', 'sent_at', 'createdAt', 'created_at']);
  let sendStatus: string | undefined;
  if (delivery) sendStatus = deliverySendStatus(delivery);
  else if (sender === 'agent' && !system && legacy.failed) sendStatus = 'failed';
  else if (legacy.record?.status === 'pending' || legacy.record?.status === 'processing') sendStatus = 'pending';

  const message: ChatMessage = {
    id: textOrUnset(textOf(read(record, 'id'))),
    conversationId: textOrUnset(conversationId),
    clientMessageId: textOrUnset(clientMessageId),
    senderId: textOrUnset(firstText(record, ['senderId', 'sender_id', 'sender.id'])),
    senderType: textOrUnset(sender),
    from,
    content,
    // Sanitised when first shown (`messageHtml`), not for every message read.
    unsanitizedHtml: source.includes('<') ? source : undefined,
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
    .filter((entry) => textOf(read(entry, 'id')) || firstText(entry, ['clientMessageId', 'client_message_id']))
    .map(normalizeMessage);
}
