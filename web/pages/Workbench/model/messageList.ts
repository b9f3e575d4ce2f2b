import { compareKeyTimes, messageOrderKey, type MessageOrderKey } from './messageIdentity';
import {
  confirmedAgentPart,
  hasNeighboursInOrder,
  inDisplayOrder,
  mergeMessage,
  mergeMessageIntoList,
} from './messageMerge';
import type { ChatMessage } from './messageTypes';

/** Chunks stay well below the engine's large-array limit (copies grow dearer past 32,768 entries). */
const CHUNK_LIMIT = 2048;

/**
 * A conversation's messages held for a store, in display order and in chunks, with an index by
 * id and client id: a realtime message costs O(log n) to place plus a copy of one chunk. Gives
 * the list of `mergeMessageIntoList`; what only a full sort can decide (a multi-part send
 * replacing its echo, a time shared with another message, repeated ids) goes through it.
 */
export class MessageList {
  private chunks: ChatMessage[][] = [];
  private count = 0;
  private ordered = false;
  private readonly byId = new Map<string, ChatMessage>();
  private readonly byClientId = new Map<string, ChatMessage>();
  /** Ids and client ids that more than one entry carries. */
  private readonly repeated = new Set<string>();

  static from(list: readonly ChatMessage[]): MessageList {
    const held = new MessageList();
    held.reset(inDisplayOrder(list));
    return held;
  }

  get length(): number {
    return this.count;
  }

  /** The messages from `start` up to `end`, as for an array's slice. */
  slice(start = 0, end = this.count): ChatMessage[] {
    const result: ChatMessage[] = [];
    let offset = 0;
    for (const chunk of this.chunks) {
      const from = Math.max(start - offset, 0);
      const to = Math.min(end - offset, chunk.length);
      for (let index = from; index < to; index += 1) result.push(chunk[index] as ChatMessage);
      offset += chunk.length;
      if (offset >= end) break;
    }
    return result;
  }

  /** As `mergeMessageIntoList` of the held list and the message. */
  merge(message: ChatMessage): void {
    if (!this.mergeInPlace(message)) this.reset(mergeMessageIntoList(this.slice(), message));
  }

  private reset(list: readonly ChatMessage[]): void {
    this.ordered = hasNeighboursInOrder(list);
    this.chunks = [];
    for (let start = 0; start < list.length; start += CHUNK_LIMIT) {
      this.chunks.push(list.slice(start, start + CHUNK_LIMIT));
    }
    this.count = list.length;
    this.byId.clear();
    this.byClientId.clear();
    this.repeated.clear();
    for (const entry of list) this.index(entry);
  }

  private index(entry: ChatMessage): void {
    for (const [keys, key] of [
      [this.byId, entry.id],
      [this.byClientId, entry.clientMessageId],
    ] as const) {
      if (!key) continue;
      if (keys.has(key)) this.repeated.add(key);
      keys.set(key, entry);
    }
  }

  private unindex(entry: ChatMessage): void {
    if (entry.id) this.byId.delete(entry.id);
    if (entry.clientMessageId) this.byClientId.delete(entry.clientMessageId);
  }

  /** The held copy of a message, when exactly one entry can be it. */
  private matchOf(message: ChatMessage): ChatMessage | undefined | false {
    const { id, clientMessageId } = message;
    if ((id && this.repeated.has(id)) || (clientMessageId && this.repeated.has(clientMessageId))) return false;
    const byId = id ? this.byId.get(id) : undefined;
    const byClientId = clientMessageId ? this.byClientId.get(clientMessageId) : undefined;
    if (byId && byClientId && byId !== byClientId) return false;
    return byId ?? byClientId;
  }

  /** The chunk and position of the first entry whose time is after `time`. */
  private positionAfter(time: MessageOrderKey): [number, number] {
    let low = 0;
    let high = this.chunks.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      const chunk = this.chunks[middle] as ChatMessage[];
      if (compareKeyTimes(messageOrderKey(chunk[chunk.length - 1] as ChatMessage), time) <= 0) low = middle + 1;
      else high = middle;
    }
    if (low === this.chunks.length) return [low - 1, this.chunks[low - 1]?.length ?? 0];
    const chunk = this.chunks[low] as ChatMessage[];
    let from = 0;
    let to = chunk.length;
    while (from < to) {
      const middle = (from + to) >>> 1;
      if (compareKeyTimes(messageOrderKey(chunk[middle] as ChatMessage), time) <= 0) from = middle + 1;
      else to = middle;
    }
    return [low, from];
  }

  private entryAt(chunkIndex: number, position: number): ChatMessage | undefined {
    const chunk = this.chunks[chunkIndex];
    if (!chunk) return undefined;
    if (position < 0) return this.chunks[chunkIndex - 1]?.at(-1);
    if (position >= chunk.length) return this.chunks[chunkIndex + 1]?.[0];
    return chunk[position];
  }

  private timeIsFree(chunkIndex: number, position: number, time: MessageOrderKey): boolean {
    const entry = this.entryAt(chunkIndex, position);
    return entry === undefined || compareKeyTimes(messageOrderKey(entry), time) !== 0;
  }

  /** The ordered placement of `mergeMessageIntoList`, where the message's time is its own. */
  private mergeInPlace(message: ChatMessage): boolean {
    if (!this.ordered || confirmedAgentPart(message)) return false;
    const match = this.matchOf(message);
    if (match === false) return false;
    if (this.chunks.length === 0) this.chunks.push([]);
    if (match) {
      const merged = mergeMessage(match, message);
      const time = messageOrderKey(match);
      if (compareKeyTimes(messageOrderKey(merged), time) !== 0) return false;
      // The held copy is the only entry of its time, or a full sort decides.
      const [chunkIndex, after] = this.positionAfter(time);
      const chunk = this.chunks[chunkIndex] as ChatMessage[];
      if (chunk[after - 1] !== match || !this.timeIsFree(chunkIndex, after - 2, time)) return false;
      chunk[after - 1] = merged;
      this.unindex(match);
      this.index(merged);
      return true;
    }
    const time = messageOrderKey(message);
    const [chunkIndex, position] = this.positionAfter(time);
    if (!this.timeIsFree(chunkIndex, position - 1, time) || !this.timeIsFree(chunkIndex, position, time)) return false;
    const chunk = this.chunks[chunkIndex] as ChatMessage[];
    chunk.splice(position, 0, message);
    if (chunk.length > CHUNK_LIMIT)
      this.chunks.splice(chunkIndex, 1, chunk.slice(0, CHUNK_LIMIT / 2), chunk.slice(CHUNK_LIMIT / 2));
    this.count += 1;
    this.index(message);
    return true;
  }
}
