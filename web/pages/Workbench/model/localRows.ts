import { formatTimeHm, toIsoString } from '../../../core/text/time';
import { isLocalEchoId } from './messageIdentity';
import type { ChatMessage } from './messageTypes';

/**
 * Marks a row the workbench made itself (a local echo, a system line, a rating invitation), so
 * that it never counts as a message the server holds.
 */
export function markLocalRow(message: ChatMessage): ChatMessage {
  return { ...message, localRow: true };
}

/** A system line made on the spot ("会话备注已删除"), id "sys" + the time unless given. */
export function localSystemMessage(content: string, id?: string, now: number = Date.now()): ChatMessage {
  return markLocalRow({
    id: id || `sys${now}`,
    from: 'system',
    senderType: 'system',
    type: 'system',
    content,
    welcomeFormatting: false,
    time: formatTimeHm(now) || '刚刚',
    timestamp: toIsoString(now),
  });
}

/** The messages the server holds: the offset of the next older page. */
export function countServerMessages(list: readonly ChatMessage[]): number {
  return list.filter((message) => !message.localRow && !isLocalEchoId(message.id)).length;
}
