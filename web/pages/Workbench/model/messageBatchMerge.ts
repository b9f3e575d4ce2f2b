import {
  compareKeyTimes,
  compareOrderKeys,
  computeOrderKey,
  isLocalEchoId,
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
 * step, the list's own order decides). Of two that share a time, the display order decides:
 * at one time it is the order of the text keys wherever send orders are whole numbers, no echo
 * is a part and no two parts of one send share the time, so any sort puts the two as it says.
 * The one-at-a-time result depends on the order between steps in other ways only where two
 * matching entries share a time otherwise, or their keys too, where a part could take its place
 * from two different anchors, or where the final order has ties or cycles; in each of those
 * cases the batch gives up (`Unordered`) and the messages are merged one at a time.
 */
class Unordered extends Error {}

const isValidClientOrder = (order: number | undefined) =>
  order === undefined || (Number.isSafeInteger(order) && order >= 0);

/** An entry the display order may set against the order of text keys: see `compareAtOneTime`. */
const ordersAgainstText = (message: ChatMessage) =>
  !isValidClientOrder(message.clientOrder) ||
  (isLocalEchoId(message.id) && partOf(message.clientMessageId) !== undefined);

/** Slots by key. Most keys name one entry: a lone slot is held as a number, not in a set. */
class SlotsByKey {
  private readonly slots = new Map<string, number | Set<number>>();

  add(key: string, slot: number): void {
    const held = this.slots.get(key);
    if (held === undefined) this.slots.set(key, slot);
    else if (typeof held !== 'number') held.add(slot);
    else if (held !== slot) this.slots.set(key, new Set([held, slot]));
  }

  delete(key: string, slot: number): void {
    const held = this.slots.get(key);
    if (held === slot) this.slots.delete(key);
    else if (typeof held === 'object') held.delete(slot);
  }

  get(key: string): readonly number[] {
    const held = this.slots.get(key);
    return held === undefined ? [] : typeof held === 'number' ? [held] : [...held];
  }

  values(): readonly number[][] {
    return [...this.slots.values()].map((held) => (typeof held === 'number' ? [held] : [...held]));
  }
}

class MessageIndex {
  private readonly slots: (ChatMessage | undefined)[] = [];
  private readonly byId = new SlotsByKey();
  private readonly byClientId = new SlotsByKey();
  /** Entries whose client id is a part of a send, by the send's base id. */
  private readonly partsByBase = new SlotsByKey();
  /** Whether a message was merged yet: until then the list's own order is the order. */
  private sorted = false;
  /** How many entries `ordersAgainstText`. */
  private againstText = 0;
  /** The echoes this step removed: the list between steps still held them. */
  private removedInStep: ChatMessage[] = [];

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
    if (ordersAgainstText(message)) this.againstText += 1;
    if (id) this.byId.add(id, slot);
    if (!clientMessageId) return;
    this.byClientId.add(clientMessageId, slot);
    const base = partOf(clientMessageId)?.base;
    if (base !== undefined) this.partsByBase.add(base, slot);
  }

  private clear(slot: number): void {
    const message = this.slots[slot];
    if (!message) return;
    this.slots[slot] = undefined;
    if (ordersAgainstText(message)) this.againstText -= 1;
    if (message.id) this.byId.delete(message.id, slot);
    const { clientMessageId } = message;
    if (!clientMessageId) return;
    this.byClientId.delete(clientMessageId, slot);
    const base = partOf(clientMessageId)?.base;
    if (base !== undefined) this.partsByBase.delete(base, slot);
  }

  /**
   * The order of two entries of one time, as the list between steps has them. The display
   * order sets a pair against the order of their text keys only where a send order is not a
   * whole number (then the order key does not write it faithfully), where an echo is also a part
   * (its send order and its part number may disagree) or between two parts of one send (their
   * part numbers). Without those at this time, the order is that of the text keys, a consistent
   * one; two equal keys stand as earlier sorts left them, which the batch does not follow.
   */
  private compareAtOneTime(a: ChatMessage, b: ChatMessage): number {
    const key = messageOrderKey(a);
    if (this.againstText > 0 || this.removedInStep.some(ordersAgainstText)) throw new Unordered();
    for (const slots of this.partsByBase.values()) {
      let partAtThisTime = false;
      for (const slot of slots) {
        if (compareKeyTimes(messageOrderKey(this.entry(slot)), key) !== 0) continue;
        if (partAtThisTime) throw new Unordered();
        partAtThisTime = true;
      }
    }
    const order = compareOrderKeys(key, messageOrderKey(b));
    if (order === 0) throw new Unordered();
    return order;
  }

  /** Of several entries, the one first in the list between steps. */
  private firstOf(slots: Iterable<number>, firstSoFar?: number): number | undefined {
    let first = firstSoFar;
    for (const slot of slots) {
      if (first === undefined || slot === first) {
        first = slot;
        continue;
      }
      if (!this.sorted) {
        first = Math.min(first, slot);
        continue;
      }
      const [entry, firstEntry] = [this.entry(slot), this.entry(first)];
      const byTime = compareKeyTimes(messageOrderKey(entry), messageOrderKey(firstEntry));
      if ((byTime === 0 ? this.compareAtOneTime(entry, firstEntry) : byTime) < 0) first = slot;
    }
    return first;
  }

  /** The entry a part takes its place from (its echo, or a part of its send); only an unambiguous one will do. */
  anchorOf(base: string): ChatMessage | undefined {
    let anchor: ChatMessage | undefined;
    const slots = [...this.byClientId.get(base), ...this.partsByBase.get(base)];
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
    for (const slot of this.byClientId.get(base)) {
      const entry = this.entry(slot);
      if (!isEchoOf(entry, base)) continue;
      this.removedInStep.push(entry);
      this.clear(slot);
    }
  }

  /** The first entry that is the same message, if any. */
  matchOf(message: ChatMessage): number | undefined {
    const first = message.id ? this.firstOf(this.byId.get(message.id)) : undefined;
    return message.clientMessageId ? this.firstOf(this.byClientId.get(message.clientMessageId), first) : first;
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

  messages(): ChatMessage[] {
    return this.slots.filter((message): message is ChatMessage => message !== undefined);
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

/**
 * Sorts and proves the order unique: no ties, no part of a send ordered against its own key,
 * and send orders that the order key writes faithfully.
 */
function sortedWithUniqueOrder(messages: ChatMessage[]): ChatMessage[] {
  // Batch messages are mostly new objects: their order facts are worked out once, here.
  const keyed = messages.map((message) => ({ message, key: computeOrderKey(message) }));
  const keyOfPartsAt = new Map<string, string>();
  for (const { message, key } of keyed) {
    if (!isValidClientOrder(message.clientOrder)) throw new Unordered();
    if (!key.part) continue;
    if (key.localEcho) throw new Unordered();
    const at = `${key.part.base}\u0000${key.seconds}.${key.nanos}`;
    const held = keyOfPartsAt.get(at);
    if (held !== undefined && held !== key.text) throw new Unordered();
    keyOfPartsAt.set(at, key.text);
  }
  keyed.sort((a, b) => compareOrderKeys(a.key, b.key));
  for (let i = 1; i < keyed.length; i += 1) {
    const previous = keyed[i - 1]?.key as MessageOrderKey;
    if (compareOrderKeys(previous, keyed[i]?.key as MessageOrderKey) >= 0) throw new Unordered();
  }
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
    return sortedWithUniqueOrder(index.messages());
  } catch (error) {
    if (!(error instanceof Unordered)) throw error;
    return messages.reduce<ChatMessage[]>(mergeMessageIntoList, list.slice());
  }
}
