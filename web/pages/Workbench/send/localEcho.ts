import { formatTimeHm, toIsoString } from '../../../core/text/time';
import { exactInstant } from '../../../core/text/exactTime';
import { markLocalRow } from '../model/localRows';
import type { ChatAttachment, ChatMessage, MessageType, QuotedMessage } from '../model/messageTypes';

/** A new client id: the browser's random UUID where it has one. */
export function makeClientId(now: number = Date.now()): string {
  const crypto = globalThis.crypto as Crypto | undefined;
  if (crypto && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `desktop-${now}-${Math.random().toString(36).slice(2)}`;
}

/** An attachment on an echo: the local file stays with it so a retry can upload it again. */
export interface EchoAttachment extends ChatAttachment {
  sourceFile?: File;
}

export interface EchoInput {
  content: string;
  contentHtml?: string;
  attachment?: EchoAttachment;
  quote?: QuotedMessage;
  agentName?: string;
  agentAvatarUrl?: string;
}

function heldTime(message: ChatMessage): number {
  const time = message.sortTimestamp || message.timestamp;
  if (!time) return 0;
  const { seconds, nanos } = exactInstant(time);
  return Number.isFinite(seconds) ? seconds * 1000 + Math.floor(nanos / 1e6) : 0;
}

/**
 * Numbers the echoes of each conversation and keeps their times rising, so that a new send
 * always sorts last, even when the agent's clock lags the server's. Lives as long as the page.
 */
export class EchoClock {
  private readonly orders = new Map<string, number>();
  private readonly lastTimes = new Map<string, number>();

  create(
    conversationId: string,
    held: readonly ChatMessage[],
    input: EchoInput,
    now: number = Date.now(),
  ): ChatMessage {
    const clientMessageId = makeClientId(now);
    const clientOrder = (this.orders.get(conversationId) ?? 0) + 1;
    this.orders.set(conversationId, clientOrder);
    const newest = held.reduce((max, message) => Math.max(max, heldTime(message)), 0);
    const last = this.lastTimes.get(conversationId);
    const time = Math.max(now, newest + 1, last === undefined ? 0 : last + 1);
    this.lastTimes.set(conversationId, time);
    const iso = toIsoString(time);
    const type: MessageType = input.attachment?.type ?? 'text';
    const echo: ChatMessage = {
      id: `local-${clientMessageId}`,
      clientMessageId,
      clientOrder,
      sortTimestamp: iso,
      timestamp: iso,
      conversationId,
      from: 'agent',
      senderType: 'agent',
      content: input.content,
      welcomeFormatting: false,
      time: formatTimeHm(time) || '刚刚',
      senderName: input.agentName || '客服',
      type,
      sendStatus: 'queued',
    };
    if (input.agentAvatarUrl) echo.senderAvatarUrl = input.agentAvatarUrl;
    if (input.contentHtml) echo.contentHtml = input.contentHtml;
    if (input.attachment) echo.attachment = input.attachment;
    if (input.quote) echo.quotedMessage = input.quote;
    return markLocalRow(echo);
  }
}
