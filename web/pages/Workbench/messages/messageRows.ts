import { parseDate } from '../../../core/text/time';
import type { ConversationItem } from '../model/conversationTypes';
import { isDeliveryRetryable } from '../model/messageDelivery';
import type { ChatMessage } from '../model/messageTypes';

/** A row's key: the first part of a multi-part send keeps the row of its local echo. */
export function messageRowKey(message: ChatMessage): string {
  const clientId = (message.clientMessageId ?? '').trim();
  if (!clientId) return `message:${message.id ?? ''}`;
  if (clientId.endsWith(':part:1')) return `client:${clientId.slice(0, -':part:1'.length)}`;
  return `client:${clientId}`;
}

const DATE_GAP_MS = 180_000;
const two = (value: number) => String(value).padStart(2, '0');
const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** "今天 09:05", "昨天 09:05", "03月07日 09:05", "2025年03月07日 09:05" in local time. */
export function dateSeparatorLabel(at: Date, now: Date = new Date()): string {
  const time = `${two(at.getHours())}:${two(at.getMinutes())}`;
  if (sameDay(at, now)) return `今天 ${time}`;
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (sameDay(at, yesterday)) return `昨天 ${time}`;
  const monthDay = `${two(at.getMonth() + 1)}月${two(at.getDate())}日 ${time}`;
  return at.getFullYear() === now.getFullYear() ? monthDay : `${at.getFullYear()}年${monthDay}`;
}

// Messages are values no one changes: their parsed time is kept by identity across renders.
const parsedTimes = new WeakMap<ChatMessage, Date | null>();
function timeOf(message: ChatMessage): Date | null {
  let at = parsedTimes.get(message);
  if (at === undefined) {
    at = parseDate(message.timestamp);
    parsedTimes.set(message, at);
  }
  return at;
}

export interface MessageRow {
  key: string;
  message: ChatMessage;
  /** The date row shown above the message, when one is due. */
  dateLabel?: string;
}

/** The list's rows: a date row before a message on another day or 3 minutes or more after the last dated one. */
export function buildMessageRows(messages: readonly ChatMessage[], now: Date = new Date()): MessageRow[] {
  const rows: MessageRow[] = [];
  const seen = new Set<string>();
  let last: Date | undefined;
  for (const message of messages) {
    let key = messageRowKey(message);
    // Two entries of one key would share a row; the later one gets a key of its own.
    while (seen.has(key)) key = `${key}#`;
    seen.add(key);
    const at = timeOf(message);
    let dateLabel: string | undefined;
    if (at) {
      if (!last || !sameDay(last, at) || at.getTime() - last.getTime() >= DATE_GAP_MS) {
        dateLabel = dateSeparatorLabel(at, now);
      }
      last = at;
    }
    rows.push({ key, message, dateLabel });
  }
  return rows;
}

const REPLY_LIMIT = [/45047/i, /response count/i, /连续发送上限/, /连续回复.*上限/];

export function isReplyLimitFailure(error: string | undefined): boolean {
  const text = error ?? '';
  return REPLY_LIMIT.some((pattern) => pattern.test(text));
}

const WECHAT_ERROR = /errcode\s*=\s*([+-]?\d+)[\s\S]*?errmsg\s*=\s*([\s\S]*?)(?=\s+(?:hint|rid):|$)/i;

/** The failure line under a failed agent message; WeChat's errcode/errmsg texts read as sentences. */
export function formatSendFailure(error: string | undefined): string {
  const text = (error ?? '').trim() || '发送失败，请重试';
  if (isReplyLimitFailure(text)) return text;
  const match = WECHAT_ERROR.exec(text);
  if (!match) return text;
  const prefix = text
    .slice(0, match.index)
    .trim()
    .replace(/[：:]$/, '');
  const code = match[1] ?? '';
  const detail = (match[2] ?? '').trim();
  if (code === '41005') {
    const head = prefix || '微信图片发送失败';
    return `${head}：微信未收到有效图片文件，请重新发送（微信错误码 ${code}${detail ? `：${detail}` : ''}）`;
  }
  return `${prefix || '微信发送失败'}：${detail || '微信接口调用失败'}（微信错误码 ${code}）`;
}

/** Channels whose delivery result may stay open; "redbook" is Xiaohongshu after normalisation. */
const UNCERTAIN_CHANNELS = new Set(['douyin', 'redbook', 'kuaishou']);

export type StatusMark =
  | { kind: 'none' }
  | { kind: 'unconfirmed'; retry: boolean }
  | { kind: 'retry'; tooltip: string; retryable: boolean; failureLine?: string };

const belongsTo = (message: ChatMessage, conversation: ConversationItem) =>
  !message.conversationId || message.conversationId === conversation.id;

/** The mark right of an agent message and the failure line under it. */
export function statusMarkOf(message: ChatMessage, conversation: ConversationItem): StatusMark {
  if (message.from !== 'agent') return { kind: 'none' };
  const provider = (
    message.delivery?.provider || (belongsTo(message, conversation) ? conversation.channel : '')
  ).toLowerCase();
  const uncertainChannel = UNCERTAIN_CHANNELS.has(provider);
  if (uncertainChannel && message.delivery?.state === 'unknown') return { kind: 'unconfirmed', retry: false };
  if (message.sendStatus === 'failed') {
    const retryable =
      isDeliveryRetryable(message.delivery) &&
      message.channelDelivery?.retryable !== false &&
      !isReplyLimitFailure(message.sendError);
    if (uncertainChannel) return { kind: 'retry', tooltip: '发送失败', retryable };
    return {
      kind: 'retry',
      tooltip: message.sendError || '发送失败，点击重试',
      retryable,
      failureLine: formatSendFailure(message.sendError),
    };
  }
  // A send the confirmation reads never found must not look delivered; it may be sent again.
  if (message.sendStatus === 'unknown') return { kind: 'unconfirmed', retry: true };
  return { kind: 'none' };
}
