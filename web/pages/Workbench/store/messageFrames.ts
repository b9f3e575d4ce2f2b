import { messagePlainText } from '../../../core/records/messageContent';
import { formatTimeHm } from '../../../core/text/time';
import { applyMessageActivity, applyVisitorActivity, visitorActivityFromMessage } from '../model/conversationActivity';
import { isStaleConversationUpdate } from '../../../core/records/conversationStaleness';
import { mergeKeepingClosed } from '../model/conversationMerge';
import type { ConversationItem } from '../model/conversationTypes';
import { mergeMessageIntoList } from '../model/messageMerge';
import { sameMessage } from '../model/messageIdentity';
import type { ChatMessage } from '../model/messageTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { normalizeMessage } from '../model/normalizeMessage';
import { firstText, isRecord, read, textOf } from '../../../core/records/readers';
import { millisOf } from '../model/times';
import { wechatEmojiToText } from '../model/wechatEmoji';
import { applyClosedConversation } from './closingPath';
import { loadTab } from './loadTab';
import { isVisitorChatMessage } from './visitorChatMessage';
import { applyMemos } from './prepareRecord';
import { noteOnce, type NoticeKeys } from './noticeKeys';
import {
  dropActiveElsewhere,
  dropClosedElsewhere,
  isActiveElsewhere,
  isClosedElsewhere,
  type FramePayload,
} from './realtimeConversations';
import { openConversationFromNotice, reloadConversation } from './upkeep';
import type { WorkbenchCore } from './workbenchCore';

const recordOf = (payload: FramePayload): unknown =>
  [
    payload.message,
    read(payload, 'data.message'),
    read(payload, 'payload.message'),
    payload.data,
    payload.payload,
  ].find(isRecord) ?? payload;

const ID_SOURCES = ['', 'data.', 'payload.', 'message.'];

function conversationIdOf(payload: FramePayload, message: ChatMessage): string {
  if (message.conversationId) return message.conversationId;
  for (const prefix of ID_SOURCES) {
    const id = textOf(read(payload, `${prefix}conversationId`)) || textOf(read(payload, `${prefix}conversation_id`));
    if (id) return id;
  }
  return '';
}

/** The key a message notice is remembered by: its id, else what it says and when. */
export function messageNoticeKey(conversationId: string, message: ChatMessage): string {
  if (message.id) return message.id;
  const parts = [conversationId, message.timestamp, message.time, message.content, message.attachment?.id];
  return [...parts, message.attachment?.name].filter((part) => part).join('|');
}

export function messageNoticeText(message: ChatMessage): string {
  if (message.type === 'voice') return '发来一段语音';
  const attachment = message.attachment;
  if (attachment?.type === 'image') return '发来一张图片';
  if (attachment?.type === 'video') return '发来一段视频';
  if (attachment?.name) return `发来文件：${attachment.name}`;
  // Already plain text: read as HTML again, "&lt;u&gt;" would turn into a tag and vanish.
  return message.content.trim() || '发来一条新消息';
}

/** The open conversation the agent can see: none while the page is hidden or unfocused. */
const visibleOpenId = (core: WorkbenchCore) =>
  core.deps.page.onWorkbenchRoute() && core.deps.page.hasAttention() ? core.selectedId : '';

function incomingConversation(
  core: WorkbenchCore,
  payload: FramePayload,
  id: string,
  activity?: ReturnType<typeof visitorActivityFromMessage>,
) {
  const raw = [payload.conversation, read(payload, 'data.conversation'), read(payload, 'payload.conversation')].find(
    isRecord,
  );
  if (!raw || textOf(raw.id) !== id) return undefined;
  const normalized = normalizeConversation(raw, undefined, core.now());
  let incoming: ConversationItem = applyMemos(core, activity ? applyVisitorActivity(normalized, activity) : normalized);
  const local = core.localCopy(id);
  const cached = core.heldCache.find(id);
  const stale = [local, cached].find((copy) => copy && isStaleConversationUpdate(copy, incoming));
  if (stale) incoming = activity ? applyVisitorActivity(stale, activity) : stale;
  if (local?.status === 'closed') return mergeKeepingClosed(local, incoming);
  if (core.seenClosed.has(id)) return { ...incoming, status: 'closed' as const, unread: 0 };
  return incoming;
}

export function handleMessageNew(core: WorkbenchCore, keys: NoticeKeys, payload: FramePayload): void {
  const record = recordOf(payload);
  const normalized = normalizeMessage(record);
  const id = conversationIdOf(payload, normalized);
  if (!id) return;
  core.heldTab.update(id, (entry) => applyMessageActivity(entry, record));
  core.heldCache.update(id, (entry) => applyMessageActivity(entry, record));
  const message: ChatMessage = { ...normalized, conversationId: normalized.conversationId || id };
  const fromVisitor = isVisitorChatMessage(record, message);
  if (message.from === 'agent') core.dismissNotices(id);
  const activity = fromVisitor ? visitorActivityFromMessage(record, message, core.now()) : undefined;
  const incoming = incomingConversation(core, payload, id, activity);
  const agentId = core.agentId;
  if (incoming) {
    if (isActiveElsewhere(incoming, agentId)) return dropActiveElsewhere(core, id);
    if (isClosedElsewhere(incoming, agentId, core.localCopy(id))) return dropClosedElsewhere(core, id);
  }
  if (message.type === 'rating_invite') {
    const at = firstText(record, ['sentAt', 'createdAt']);
    const invitedAt = new Date(millisOf(at) || core.now()).toISOString();
    core.heldTab.update(id, (entry) => ({
      ...entry,
      ratingInvited: true,
      ratingInvitedAt: invitedAt,
    }));
  }
  const local = core.localCopy(id);
  const held = core.messages.get(id) ?? [];
  // The same message delivered twice (a reconnect replays it) counts once. Its notice goes by the
  // notice key alone: a load of the conversation may bring the message in before its frame applies.
  const alreadyHeld = held.some((entry) => sameMessage(entry, message));
  let firstDelivery = false;
  if (fromVisitor && activity) {
    core.visitorActivity.set(id, activity);
    if (core.typing.has(id)) {
      core.typing = new Map(core.typing);
      core.typing.delete(id);
    }
    core.heldCache.update(id, (entry) => applyVisitorActivity(entry, activity));
    if (incoming) core.heldCache.upsertFirst(incoming);
    const closed = local?.status === 'closed' || incoming?.status === 'closed';
    const notYetNotified = noteOnce(keys.message, messageNoticeKey(id, message));
    firstDelivery = !alreadyHeld && notYetNotified;
    if (!closed && notYetNotified && core.deps.notices.mayRaise()) {
      core.deps.notices.notifyIncomingMessage({
        conversationId: id,
        activeConversationId: visibleOpenId(core),
        messageId: message.id,
        emittedAt: textOf(payload.emittedAt).trim() || undefined,
        messageCreatedAt: firstText(record, ['sentAt', 'sent_at', 'createdAt', 'created_at']) || message.timestamp,
        clientReceivedAt: textOf(payload.clientReceivedAt) || undefined,
        scope: core.scope,
        // Before the list holds the conversation, the frame still names its visitor.
        visitor: core.heldTab.find(id)?.visitor || incoming?.visitor || message.senderName || '',
        content: messageNoticeText(message),
        // The opening applies its own result and failure.
        onClick: () => void openConversationFromNotice(core, id),
      });
    }
  }
  // The reload applies its own result and failure; the message is held meanwhile.
  if (!local) void reloadConversation(core, id);
  core.setMessages(id, mergeMessageIntoList(held, message));
  const closedCopy = incoming ?? local;
  const content = wechatEmojiToText(messagePlainText(record).trim());
  if (closedCopy?.status === 'closed') {
    if (millisOf(message.timestamp) >= millisOf(closedCopy.updatedAt)) {
      applyClosedConversation(core, {
        ...closedCopy,
        lastMessage: content || closedCopy.lastMessage,
        time: message.time || closedCopy.time,
        updatedAt: message.timestamp || closedCopy.updatedAt,
        unread: 0,
      });
    }
    core.changed();
    return;
  }
  const entry = core.heldTab.find(id);
  if (!entry) {
    if (incoming) core.heldTab.upsertFirst(incoming);
  } else {
    const base = fromVisitor && activity ? applyVisitorActivity(entry, activity) : entry;
    const sentAt = firstText(record, ['sentAt', 'createdAt']);
    const open = visibleOpenId(core) === id;
    if (open && fromVisitor && firstDelivery) core.onVisitorMessageSeen?.(id);
    const unread =
      base.status === 'closed' || open ? 0 : fromVisitor && firstDelivery ? (base.unread || 0) + 1 : base.unread;
    core.heldTab.upsertFirst({
      ...base,
      lastMessage: content || base.lastMessage,
      time: formatTimeHm(sentAt) || base.time || '刚刚',
      unread,
    });
  }
  core.changed();
}

export function handleMessageRecalled(core: WorkbenchCore, payload: FramePayload): void {
  const data = isRecord(payload.data) ? payload.data : payload;
  const pick = (keys: string[]) => firstText(data, keys) || firstText(payload, keys);
  const conversationId = pick(['conversationId', 'conversation_id']);
  const messageId = pick(['messageId', 'message_id']);
  const clientMessageId = pick(['clientMessageId', 'client_message_id']);
  if (!conversationId || !messageId) return;
  dropRecalledMessage(core, conversationId, messageId, clientMessageId);
  // The silent load applies its own result and failure.
  void loadTab(core, core.tab, { silent: true });
}

const RECALLED_QUOTE = { summary: '原消息已撤回', status: 'recalled', recalled: true, unavailable: true } as const;

export function dropRecalledMessage(core: WorkbenchCore, conversationId: string, messageId: string, clientId: string) {
  let changed = false;
  const next = new Map(core.messages);
  for (const [listId, list] of core.messages) {
    const recalled = (message: ChatMessage) =>
      message.id === messageId ||
      (Boolean(clientId) &&
        message.clientMessageId === clientId &&
        (message.conversationId || listId) === conversationId);
    if (!list.some((message) => recalled(message) || message.quotedMessage?.id === messageId)) continue;
    changed = true;
    next.set(
      listId,
      list
        .filter((message) => !recalled(message))
        .map((message) =>
          message.quotedMessage?.id === messageId
            ? { ...message, quotedMessage: { ...message.quotedMessage, ...RECALLED_QUOTE } }
            : message,
        ),
    );
  }
  if (!changed) return;
  core.messages = next;
  core.changed();
}

export function handleTyping(core: WorkbenchCore, payload: FramePayload): void {
  const data = isRecord(payload.data) ? payload.data : payload;
  const id = textOf(data.conversationId) || textOf(payload.conversationId);
  if (!id) return;
  const content =
    typeof data.content === 'string' ? data.content : typeof payload.content === 'string' ? payload.content : '';
  const typing = new Map(core.typing);
  if (data.isTyping !== false && /\S/.test(content)) {
    typing.set(id, {
      conversationId: id,
      visitorId: textOf(data.visitorId) || textOf(payload.visitorId) || undefined,
      content,
      isTyping: true,
      updatedAt: textOf(data.updatedAt) || textOf(payload.updatedAt) || undefined,
    });
  } else if (!typing.delete(id)) return;
  core.typing = typing;
  core.changed();
}
