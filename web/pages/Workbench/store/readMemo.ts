import type { ConversationItem } from '../model/conversationTypes';
import { isLaterTime } from '../../../core/text/exactTime';

/**
 * How far the agent has read each conversation here: the time of its last visitor message when it
 * was marked read. A server copy asked for before the read mark reached the server still counts
 * those messages unread; it brings an unread count back only with a newer visitor message.
 */
export class ReadMemo {
  private readonly readUpTo = new Map<string, string>();

  /** The conversation was read as its held rows show it. */
  noteRead(id: string, rows: readonly (ConversationItem | undefined)[]): void {
    let upTo = this.readUpTo.get(id) ?? '';
    for (const row of rows) {
      const at = row?.lastVisitorMessageAt;
      if (at && isLaterTime(at, upTo)) upTo = at;
    }
    if (upTo) this.readUpTo.set(id, upTo);
  }

  /** The agent marked the conversation unread: the server's count holds again. */
  forget(id: string): void {
    this.readUpTo.delete(id);
  }

  clear(): void {
    this.readUpTo.clear();
  }

  /** A server copy, without the unread count of messages already read here. */
  apply(item: ConversationItem): ConversationItem {
    if (!item.id || item.unread === 0 || !item.lastVisitorMessageAt) return item;
    const upTo = this.readUpTo.get(item.id);
    return upTo && !isLaterTime(item.lastVisitorMessageAt, upTo) ? { ...item, unread: 0 } : item;
  }
}
