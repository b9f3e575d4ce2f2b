import { compareOrderKeys, computeOrderKey, partOf, type MessageOrderKey } from './messageIdentity';
import { confirmedAgentPart, isEchoOf, mergeMessage, mergeMessageIntoList, placedLikeAnchor } from './messageMerge';
import type { ChatMessage } from './messageTypes';

/**
 * Merging a batch the way `mergeMessageIntoList` merges one message at a time, with indexes
 * instead of a scan and one sort at the end. The one-at-a-time result depends on the list's
 * order between steps only where a message could match two entries, where a part could take
 * its place from two different anchors, or where the order has ties or cycles; in each of
 * those cases the batch gives up (`Unordered`) and the messages are merged one at a time.
 */
class Unordered extends Error {}

class MessageIndex {
  private readonly slots: (ChatMessage | undefined)[] = [];
  private readonly byId = new Map<string, number>();
  private readonly byClientId = new Map<string, number>();
  /** Entries whose client id is a part of a send, by the send's base id. */
  private readonly partsByBase = new Map<string, Set<number>>();

  constructor(list: readonly ChatMessage[]) {
    for (const message of list) this.add(message);
  }

  add(message: ChatMessage): void {
    this.slots.push(undefined);
    this.place(this.slots.length - 1, message);
  }

  private place(slot: number, message: ChatMessage): void {
    const { id, clientMessageId } = message;
    if ((id && this.byId.has(id)) || (clientMessageId && this.byClientId.has(clientMessageId))) throw new Unordered();
    this.slots[slot] = message;
    if (id) this.byId.set(id, slot);
    if (!clientMessageId) return;
    this.byClientId.set(clientMessageId, slot);
    const base = partOf(clientMessageId)?.base;
    if (base === undefined) return;
    const parts = this.partsByBase.get(base) ?? new Set<number>();
    parts.add(slot);
    this.partsByBase.set(base, parts);
  }

  private clear(slot: number): void {
    const message = this.slots[slot];
    if (!message) return;
    this.slots[slot] = undefined;
    if (message.id) this.byId.delete(message.id);
    const { clientMessageId } = message;
    if (!clientMessageId) return;
    this.byClientId.delete(clientMessageId);
    const base = partOf(clientMessageId)?.base;
    if (base !== undefined) this.partsByBase.get(base)?.delete(slot);
  }

  /** The entry a part takes its place from (its echo, or a part of its send); only an unambiguous one will do. */
  anchorOf(base: string): ChatMessage | undefined {
    let anchor: ChatMessage | undefined;
    const echoSlot = this.byClientId.get(base);
    const slots = [...(echoSlot === undefined ? [] : [echoSlot]), ...(this.partsByBase.get(base) ?? [])];
    for (const slot of slots) {
      const entry = this.slots[slot] as ChatMessage;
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
    const slot = this.byClientId.get(base);
    if (slot !== undefined && isEchoOf(this.slots[slot] as ChatMessage, base)) this.clear(slot);
  }

  /** The one entry that is the same message, if any. */
  matchOf(message: ChatMessage): number | undefined {
    const byId = message.id ? this.byId.get(message.id) : undefined;
    const byClientId = message.clientMessageId ? this.byClientId.get(message.clientMessageId) : undefined;
    if (byId !== undefined && byClientId !== undefined && byId !== byClientId) throw new Unordered();
    return byId ?? byClientId;
  }

  replace(slot: number, message: ChatMessage): void {
    this.clear(slot);
    this.place(slot, message);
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
}

const isValidClientOrder = (order: number | undefined) =>
  order === undefined || (Number.isSafeInteger(order) && order >= 0);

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
    const at = `${key.part.base}\u0000${key.time}`;
    const held = keyOfPartsAt.get(at);
    if (held !== undefined && held !== key.text) throw new Unordered();
    keyOfPartsAt.set(at, key.text);
  }
  keyed.sort((a, b) => compareOrderKeys(a.key, b.key));
  for (let i = 1; i < keyed.length; i += 1) {
    const previous = keyed[i - 1]?.key as MessageOrderKey;
    if (compareOrderKeys(previous, keyed[i]?.key as MessageOrderKey) >= 0) throw new Unordered();
  }
  return keyed.map(({ message }) => message);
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
