import { mergeQuote } from '../model/messageQuote';
import type { ChatMessage, QuotedMessage, SendBatchSummary } from '../model/messageTypes';
import { normalizeMessage, normalizeMessageBatch } from '../model/normalizeMessage';
import { firstText, isRecord } from '../../../core/records/readers';
import { summarizeSendBatch } from '../model/sendBatch';
import type { EchoAttachment } from './localEcho';
import type { ConversationRowPort, MessageListPort, SendIds } from './sendPort';
import { sentRowText } from './sentRowText';

export interface SentContent {
  content: string;
  contentHtml?: string;
  attachment?: EchoAttachment;
  quote?: QuotedMessage;
  agentName?: string;
  agentAvatarUrl?: string;
}

export interface ResultTargets {
  list: MessageListPort;
  rows: ConversationRowPort;
  /** Reloads the current tab without a message (after a recalled answer). */
  reloadTab: () => void;
}

const dataOf = (answer: unknown) => (isRecord(answer) && 'data' in answer ? answer.data : answer);

function recalledSummary(clientMessageId: string): SendBatchSummary {
  return {
    baseClientMessageId: clientMessageId,
    messages: [],
    requiredDeliveredMessageIds: [],
    expectedTotal: 1,
    completed: false,
    accepted: false,
    final: true,
    successful: false,
    failedMessages: [],
    pendingMessages: [],
  };
}

function singleFromAnswer(data: unknown, conversationId: string, ids: SendIds, sent: SentContent): ChatMessage {
  const record = isRecord(data) ? data : {};
  const channelDelivery = isRecord(record.channelDelivery) ? record.channelDelivery : undefined;
  return normalizeMessage({
    id: firstText(record, ['id', 'messageId', 'message_id']) || ids.localId,
    conversationId,
    clientMessageId: ids.clientMessageId,
    senderType: 'agent',
    content: sent.content,
    contentHtml: sent.contentHtml,
    sentAt: new Date().toISOString(),
    messageType: sent.attachment?.type ?? 'text',
    delivery: record.delivery,
    deliveryVersion: record.deliveryVersion,
    channelDelivery,
    channelDeliveryError: record.channelDeliveryError,
    status: channelDelivery?.status ?? record.status,
  });
}

function completed(
  message: ChatMessage,
  conversationId: string,
  sent: SentContent,
  single: boolean,
  clientMessageId: string,
) {
  const filled: ChatMessage = { ...message };
  if (single) {
    filled.clientMessageId ||= clientMessageId;
    filled.content ||= sent.content;
    if (!filled.contentHtml && !filled.unsanitizedHtml && sent.contentHtml) filled.contentHtml = sent.contentHtml;
    if (sent.attachment && (!filled.type || filled.type === 'text')) filled.type = sent.attachment.type;
    if (!filled.attachment && sent.attachment) filled.attachment = sent.attachment;
    const quote = mergeQuote(sent.quote, filled.quotedMessage);
    if (quote) filled.quotedMessage = quote;
  } else {
    filled.content ??= '';
    filled.type ||= 'text';
  }
  filled.conversationId ||= conversationId;
  if (!filled.senderName && sent.agentName) filled.senderName = sent.agentName;
  if (!filled.senderAvatarUrl && sent.agentAvatarUrl) filled.senderAvatarUrl = sent.agentAvatarUrl;
  return filled;
}

/** Puts the server's answer to a send into the thread in place of its echo. */
export function applySendResult(
  targets: ResultTargets,
  conversationId: string,
  ids: SendIds,
  answer: unknown,
  sent: SentContent,
): SendBatchSummary {
  const data = dataOf(answer);
  if (isRecord(data) && typeof data.status === 'string' && data.status.trim().toLowerCase() === 'recalled') {
    const serverId = firstText(data, ['messageId', 'message_id', 'id']);
    targets.list.removeMessages(conversationId, [ids.localId, serverId].filter(Boolean), ids.clientMessageId);
    targets.reloadTab();
    return recalledSummary(ids.clientMessageId);
  }
  let batch = normalizeMessageBatch(data).sort((a, b) => (a.batchPartIndex ?? 0) - (b.batchPartIndex ?? 0));
  if (batch.length === 0) batch = [singleFromAnswer(data, conversationId, ids, sent)];
  const single = batch.length === 1;
  const held = targets.list.messages(conversationId);
  const echo = held.find((message) => message.id === ids.localId || message.clientMessageId === ids.clientMessageId);
  const placed = batch.map((message) => {
    const filled = completed(message, conversationId, sent, single, ids.clientMessageId);
    if (!echo) return filled;
    filled.clientOrder ??= echo.clientOrder;
    const sortTimestamp = echo.sortTimestamp || echo.timestamp || filled.sortTimestamp;
    if (sortTimestamp) filled.sortTimestamp = sortTimestamp;
    return filled;
  });
  targets.list.replaceMessages(conversationId, ids, placed);
  const last = placed[placed.length - 1];
  if (last) {
    const text = sentRowText(last.contentHtml, last.content || sent.content);
    targets.rows.setRowLastMessage(conversationId, text, last.time || '刚刚', last.timestamp);
  }
  return summarizeSendBatch(data, ids.clientMessageId, placed);
}
