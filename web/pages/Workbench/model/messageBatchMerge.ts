import {
  compareKeyTimes,
  compareOrderKeys,
  computeOrderKey,
  messageOrderKey,
  partOf,
  type MessageOrderKey,
} from './messageIdentity';
import {
  confirmedAgentPart,
  isEchoOf,
  mergeMessage,
  mergeMessageIntoList,
  placedLikeAnchor,
  rememberOrdered,
} from './messageMerge';
import type { ChatMessage } from './messageTypes';

/**
 * Merging a batch the way `mergeMessageIntoList` merges one message at a time, with indexes
 * instead of a scan and one sort at the end. One at a time, a message takes the first entry of
 * the list that matches it, and between steps the list is sorted: every comparison compares
 * times first, so of two entries of different times the earlier one is first (before the first
 * step, the list's own order decides). Of two that share a time, the display order decides when
 * it orders the entries of that time strictly (no ties, no cycles): any sort puts them so. The
 * one-at-a-time result depends on the order between steps in other ways only where the entries
 * of such a time are not strictly ordered, where a part could take its place from two different
 * anchors, or where the final order has ties or cycles; in each of those cases the batch gives up
 * (`Unordered`) and the messages are merged one at a time.
 */
class Unordered extends Error {}

function addTo(slotsByKey: Map<string, Set<number>>, key: string, slot: number): void {
  const slots = slotsByKey.get(key) ?? new Set<number>();
  slots.add(slot);
  slotsByKey.set(key, slots);
}

interface Keyed {
  message: ChatMessage;
  key: MessageOrderKey;
}

/**
 * Order keys of the entries, and the entries of each time: a chain of slots per whole second
 * (counted from the first entry's, so that the keys stay small integers).
 */
class TimeIndex {
  private readonly keys: (MessageOrderKey | undefined)[] = [];
  private readonly next: number[] = [];
  private readonly firstBySecond = new Map<number, number>();
  private origin: number | undefined;

  private bucketOf(key: MessageOrderKey): number {
    this.origin ??= key.seconds;
    return (key.seconds - this.origin) | 0;
  }

  add(slot: number, message: ChatMessage): void {
    const key = computeOrderKey(message);
    const bucket = this.bucketOf(key);
    this.keys[slot] = key;
    this.next[slot] = this.firstBySecond.get(bucket) ?? -1;
    this.firstBySecond.set(bucket, slot);
  }

  remove(slot: number): void {
    const key = this.keys[slot];
    if (!key) return;
    this.keys[slot] = undefined;
    const bucket = this.bucketOf(key);
    let at = this.firstBySecond.get(bucket) as number;
    if (at === slot) {
      this.firstBySecond.set(bucket, this.next[slot] as number);
      return;
    }
    while (this.next[at] !== slot) at = this.next[at] as number;
    this.next[at] = this.next[slot] as number;
  }

  keyOf(slot: number): MessageOrderKey | undefined {
    return this.keys[slot];
  }

  /** The slots whose time is the key's. */
  sameTime(key: MessageOrderKey): number[] {
    const slots: number[] = [];
    for (let at = this.firstBySecond.get(this.bucketOf(key)) ?? -1; at >= 0; at = this.next[at] as number) {
      if (compareKeyTimes(this.keys[at] as MessageOrderKey, key) === 0) slots.push(at);
    }
    return slots;
  }
}

class MessageIndex {
  private readonly slots: (ChatMessage | undefined)[] = [];
  private readonly byId = new Map<string, Set<number>>();
  private readonly byClientId = new Map<string, Set<number>>();
  /** Entries whose client id is a part of a send, by the send's base id. */
  private readonly partsByBase = new Map<string, Set<number>>();
  /** Whether a message was merged yet: until then the list's own order is the order. */
  private sorted = false;
  /** Kept from the first step that needs the entries of one time. */
  private times: TimeIndex | undefined;
  /** The echoes this step removed: the list between steps still held them. */
  private removedInStep: Keyed[] = [];

  constructor(list: readonly ChatMessage[]) {
    for (const message of list) this.add(message);
  }

  add(message: ChatMessage): void {
    this.slots.push(undefined);
    this.place(this.slots.length - 1, message);
  }

  private place(slot: number, message: ChatMessage): void {
    const { id, clientMessageId } = message;
    this.slots[slot] = message;
    this.times?.add(slot, message);
    if (id) addTo(this.byId, id, slot);
    if (!clientMessageId) return;
    addTo(this.byClientId, clientMessageId, slot);
    const base = partOf(clientMessageId)?.base;
    if (base !== undefined) addTo(this.partsByBase, base, slot);
  }

  private clear(slot: number): void {
    const message = this.slots[slot];
    if (!message) return;
    this.slots[slot] = undefined;
    this.times?.remove(slot);
    if (message.id) this.byId.get(message.id)?.delete(slot);
    const { clientMessageId } = message;
    if (!clientMessageId) return;
    this.byClientId.get(clientMessageId)?.delete(slot);
    const base = partOf(clientMessageId)?.base;
    if (base !== undefined) this.partsByBase.get(base)?.delete(slot);
  }

  private timeIndex(): TimeIndex {
    if (!this.times) {
      const times = new TimeIndex();
      this.slots.forEach((message, slot) => message && times.add(slot, message));
      this.times = times;
    }
    return this.times;
  }

  /** The order of two entries of one time, when the display order orders that time's entries strictly. */
  private compareAtOneTime(a: number, b: number): number {
    const times = this.timeIndex();
    const key = times.keyOf(a) as MessageOrderKey;
    const keyed = times
      .sameTime(key)
      .map((slot) => ({ message: this.entry(slot), key: times.keyOf(slot) as MessageOrderKey }));
    for (const removed of this.removedInStep) if (compareKeyTimes(removed.key, key) === 0) keyed.push(removed);
    if (!inStrictOrder(keyed)) throw new Unordered();
    return compareOrderKeys(key, times.keyOf(b) as MessageOrderKey);
  }

  /** Of several entries, the one first in the list between steps. */
  private firstOf(slots: Iterable<number>): number | undefined {
    let first: number | undefined;
    for (const slot of slots) {
      if (first === undefined || slot === first) {
        first = slot;
        continue;
      }
      if (!this.sorted) {
        first = Math.min(first, slot);
        continue;
      }
      const byTime = compareKeyTimes(messageOrderKey(this.entry(slot)), messageOrderKey(this.entry(first)));
      if ((byTime === 0 ? this.compareAtOneTime(slot, first) : byTime) < 0) first = slot;
    }
    return first;
  }

  /** The entry a part takes its place from (its echo, or a part of its send); only an unambiguous one will do. */
  anchorOf(base: string): ChatMessage | undefined {
    let anchor: ChatMessage | undefined;
    const slots = [...(this.byClientId.get(base) ?? []), ...(this.partsByBase.get(base) ?? [])];
    for (const slot of slots) {
      const entry = this.entry(slot);
      if (!anchor) anchor = entry;
      else if (
        anchor.clientOrder !== entry.clientOrder ||
        (anchor.sortTimestamp || anchor.timestamp) !== (entry.sortTimestamp || entry.timestamp)
      ) {
        throw new Unordered();
      }
    }
    return anchor;
  }

  removeEchoOf(base: string): void {
    for (const slot of [...(this.byClientId.get(base) ?? [])]) {
      const entry = this.entry(slot);
      if (!isEchoOf(entry, base)) continue;
      this.removedInStep.push({ message: entry, key: computeOrderKey(entry) });
      this.clear(slot);
    }
  }

  /** The first entry that is the same message, if any. */
  matchOf(message: ChatMessage): number | undefined {
    const byId = message.id ? (this.byId.get(message.id) ?? []) : [];
    const byClientId = message.clientMessageId ? (this.byClientId.get(message.clientMessageId) ?? []) : [];
    return this.firstOf([...byId, ...byClientId]);
  }

  replace(slot: number, message: ChatMessage): void {
    this.clear(slot);
    this.place(slot, message);
  }

  /** Ends a step: from now on the list between steps is sorted. */
  stepDone(): void {
    this.sorted = true;
    if (this.removedInStep.length > 0) this.removedInStep = [];
  }

  entry(slot: number): ChatMessage {
    return this.slots[slot] as ChatMessage;
  }

  /** The entries with their order keys (worked out here for entries that have none yet). */
  keyed(): Keyed[] {
    const keyed: Keyed[] = [];
    this.slots.forEach((message, slot) => {
      if (message) keyed.push({ message, key: this.times?.keyOf(slot) ?? computeOrderKey(message) });
    });
    return keyed;
  }
}

function mergeInto(index: MessageIndex, message: ChatMessage): void {
  let incoming = message;
  const part = confirmedAgentPart(message);
  const anchor = part ? index.anchorOf(part.base) : undefined;
  if (part && anchor) {
    incoming = placedLikeAnchor(message, anchor);
    index.removeEchoOf(part.base);
  }
  const slot = index.matchOf(incoming);
  if (slot === undefined) index.add(incoming);
  else index.replace(slot, mergeMessage(index.entry(slot), incoming));
  index.stepDone();
}

const isValidClientOrder = (order: number | undefined) =>
  order === undefined || (Number.isSafeInteger(order) && order >= 0);

/**
 * Sorts in display order when that order is strict: no ties, no part of a send ordered against
 * its own key, and send orders that the order key writes faithfully; none otherwise.
 */
function inStrictOrder(keyed: Keyed[]): Keyed[] | undefined {
  const keyOfPartsAt = new Map<string, string>();
  for (const { message, key } of keyed) {
    if (!isValidClientOrder(message.clientOrder)) return undefined;
    if (!key.part) continue;
    if (key.localEcho) return undefined;
    const at = `${key.part.base}\u0000${key.seconds}.${key.nanos}`;
    const held = keyOfPartsAt.get(at);
    if (held !== undefined && held !== key.text) return undefined;
    keyOfPartsAt.set(at, key.text);
  }
  keyed.sort((a, b) => compareOrderKeys(a.key, b.key));
  for (let i = 1; i < keyed.length; i += 1) {
    const previous = keyed[i - 1]?.key as MessageOrderKey;
    if (compareOrderKeys(previous, keyed[i]?.key as MessageOrderKey) >= 0) return undefined;
  }
  return keyed;
}

/** The merged entries sorted, their order proven unique. */
function sortedWithUniqueOrder(index: MessageIndex): ChatMessage[] {
  // Batch messages are mostly new objects: their order facts are worked out once, here.
  const keyed = inStrictOrder(index.keyed());
  if (!keyed) throw new Unordered();
  // Every neighbour is strictly before the next: later merges may place into this list.
  const sorted = keyed.map(({ message }) => message);
  rememberOrdered(sorted);
  return sorted;
}

/** Merges the messages in order; the same list as `mergeMessageIntoList` for each of them. */
export function mergeMessages(list: readonly ChatMessage[], messages: readonly ChatMessage[]): ChatMessage[] {
  if (messages.length === 0) return list.slice();
  try {
    const index = new MessageIndex(list);
    for (const message of messages) mergeInto(index, message);
    return sortedWithUniqueOrder(index);
  } catch (error) {
    if (!(error instanceof Unordered)) throw error;
    return messages.reduce<ChatMessage[]>(mergeMessageIntoList, list.slice());
  }
}
