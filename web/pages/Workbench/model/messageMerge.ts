import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { deliverySendStatus, mergeMessageDelivery, type MessageDelivery } from './messageDelivery';
import {
  compareKeyTimes,
  compareMessages,
  compareOrderKeys,
  isLocalEchoId,
  messageOrderKey,
  partOf,
  sameMessage,
  type MessageOrderKey,
  type PartId,
} from './messageIdentity';
import { mergeQuote } from './messageQuote';
import type { ChatMessage } from './messageTypes';
import { filledOr, layOver } from '../../../core/records/recordMerge';

/**
 * Whether the channel form of the existing copy stays: it does while the existing delivery
 * record is newer, or of the same version above 0 (the held record wins). At version 0 the
 * records carry no order and the later copy's form is taken, as for the records themselves.
 */
function keepsExistingChannelForm(existing?: MessageDelivery, winner?: MessageDelivery): boolean {
  if (!winner) return true;
  if (!existing) return false;
  return existing.version > winner.version || (existing.version === winner.version && existing.version > 0);
}

/**
 * A copy of the message whose first fields are those `mergeMessage` sets (a message always has
 * its content and time): the engine gives a copy a new layout for every field added to it
 * afterwards, which costs more than the merge itself.
 */
const withMergedFields = (existing: ChatMessage): ChatMessage => ({
  id: undefined,
  conversationId: undefined,
  clientMessageId: undefined,
  senderName: undefined,
  senderAvatarUrl: undefined,
  attachment: undefined,
  clientOrder: undefined,
  sortTimestamp: undefined,
  timestamp: undefined,
  quotedMessage: undefined,
  delivery: undefined,
  deliveryVersion: undefined,
  channelDelivery: undefined,
  sendStatus: undefined,
  sendError: undefined,
  localRow: undefined,
  ...existing,
});

/** Two copies of one message: the server copy wins over a local echo, else the later copy wins. */
export function mergeMessage(existing: ChatMessage, incoming: ChatMessage): ChatMessage {
  const existingEcho = isLocalEchoId(existing.id);
  const incomingEcho = isLocalEchoId(incoming.id);
  const winner = existingEcho !== incomingEcho && incomingEcho ? existing : incoming;
  const echo = existingEcho ? existing : incomingEcho ? incoming : undefined;
  const delivery = mergeMessageDelivery(existing.delivery, incoming.delivery);
  const merged = layOver(withMergedFields(existing), incoming);
  // Laying the incoming copy over it a second time would change nothing.
  if (winner !== incoming) layOver(merged, winner);
  merged.id = winner.id;
  merged.conversationId = filledOr(incoming.conversationId, existing.conversationId);
  merged.clientMessageId = filledOr(incoming.clientMessageId, existing.clientMessageId);
  merged.content = filledOr(incoming.content, existing.content);
  merged.senderName = filledOr(incoming.senderName, existing.senderName);
  merged.senderAvatarUrl = filledOr(incoming.senderAvatarUrl, existing.senderAvatarUrl);
  merged.attachment = incoming.attachment ?? existing.attachment;
  merged.clientOrder = echo?.clientOrder ?? existing.clientOrder ?? incoming.clientOrder;
  merged.sortTimestamp =
    echo?.sortTimestamp ||
    existing.sortTimestamp ||
    winner.sortTimestamp ||
    winner.timestamp ||
    incoming.sortTimestamp ||
    incoming.timestamp;
  merged.timestamp = winner.timestamp || existing.timestamp || incoming.timestamp;
  merged.time = winner.time || existing.time || incoming.time;
  merged.quotedMessage = mergeQuote(existing.quotedMessage, incoming.quotedMessage);
  merged.delivery = delivery;
  merged.deliveryVersion = delivery?.version;
  merged.channelDelivery = keepsExistingChannelForm(existing.delivery, winner.delivery)
    ? existing.channelDelivery
    : (winner.channelDelivery ?? existing.channelDelivery);
  merged.sendStatus = delivery ? deliverySendStatus(delivery) : winner.sendStatus;
  merged.sendError = delivery ? delivery.error : winner.sendError;
  merged.localRow = winner.localRow;
  return merged.senderType === 'visitor' ? applyVisitorIdentity(merged, incoming, existing) : merged;
}

/** A server part ("<base>:part:<n>") of an agent's multi-part send. */
export function confirmedAgentPart(message: ChatMessage): PartId | undefined {
  if (message.from !== 'agent' || isLocalEchoId(message.id)) return undefined;
  return partOf(message.clientMessageId);
}

export const isAnchorOf = (entry: ChatMessage, base: string) =>
  entry.clientMessageId === base || partOf(entry.clientMessageId)?.base === base;

/** A confirmed part takes the place of its local echo: its send order and its send time. */
export function placedLikeAnchor(message: ChatMessage, anchor: ChatMessage): ChatMessage {
  return {
    ...message,
    clientOrder: message.clientOrder ?? anchor.clientOrder,
    sortTimestamp: anchor.sortTimestamp || anchor.timestamp || message.sortTimestamp || message.timestamp,
  };
}

export const isEchoOf = (entry: ChatMessage, base: string) => entry.clientMessageId === base && isLocalEchoId(entry.id);

/**
 * Lists this module sorted whose neighbours are in order. Every comparison of two messages
 * compares their times first, so a message whose time no other message of such a list has
 * goes where a binary search by time puts it: the stable sort of the whole list would put it
 * there too and leave the others as they are.
 */
const orderedLists = new WeakSet<readonly ChatMessage[]>();

function neighboursInOrder(list: readonly ChatMessage[]): boolean {
  for (let index = 1; index < list.length; index += 1) {
    if (compareMessages(list[index - 1] as ChatMessage, list[index] as ChatMessage) > 0) return false;
  }
  return true;
}

/** Stable sort in display order. */
export function sortMessages(list: readonly ChatMessage[]): ChatMessage[] {
  const sorted = list
    .map((message) => ({ message, key: messageOrderKey(message) }))
    .sort((a, b) => compareOrderKeys(a.key, b.key))
    .map(({ message }) => message);
  if (neighboursInOrder(sorted)) orderedLists.add(sorted);
  return sorted;
}

/** The list itself when this module sorted it with its neighbours in order, else it sorted. */
export function inDisplayOrder(list: readonly ChatMessage[]): readonly ChatMessage[] {
  return orderedLists.has(list) ? list : sortMessages(list);
}

/** Records a list whose neighbours a caller proved in order, so that later merges place rather than sort. */
export function rememberOrdered(list: readonly ChatMessage[]): void {
  orderedLists.add(list);
}

/** Whether the list is sorted with its neighbours in order (see `orderedLists`). */
export const hasNeighboursInOrder = (list: readonly ChatMessage[]) => orderedLists.has(list);

/** The first position whose time is after `time`. */
function positionAfter(list: readonly ChatMessage[], time: MessageOrderKey): number {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (compareKeyTimes(messageOrderKey(list[middle] as ChatMessage), time) <= 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

const timeDiffers = (list: readonly ChatMessage[], position: number, time: MessageOrderKey) => {
  const entry = list[position];
  return entry === undefined || compareKeyTimes(messageOrderKey(entry), time) !== 0;
};

/**
 * The sorted list with `message` in the place of the entry at `replaced` (or added), when its
 * time is its own there; none when only a full sort can tell.
 */
function placedInOrder(
  list: readonly ChatMessage[],
  replaced: number,
  message: ChatMessage,
): ChatMessage[] | undefined {
  if (!orderedLists.has(list)) return undefined;
  const time = messageOrderKey(message);
  let placed: ChatMessage[] | undefined;
  if (replaced >= 0) {
    // In place only: between neighbours of other times, the list stays one ordered run.
    const fits =
      (replaced === 0 || compareKeyTimes(messageOrderKey(list[replaced - 1] as ChatMessage), time) < 0) &&
      (replaced === list.length - 1 || compareKeyTimes(time, messageOrderKey(list[replaced + 1] as ChatMessage)) < 0);
    if (fits) {
      placed = list.slice();
      placed[replaced] = message;
    }
  } else {
    const position = positionAfter(list, time);
    if (timeDiffers(list, position - 1, time) && timeDiffers(list, position, time)) {
      placed = list.slice(0, position);
      placed.push(message);
      for (let index = position; index < list.length; index += 1) placed.push(list[index] as ChatMessage);
    }
  }
  if (placed) orderedLists.add(placed);
  return placed;
}

/** One message into a conversation's list: replaces its copy (or its echo), then sorts. */
export function mergeMessageIntoList(list: readonly ChatMessage[], message: ChatMessage): ChatMessage[] {
  let incoming = message;
  let entries: readonly ChatMessage[] = list;
  const part = confirmedAgentPart(message);
  const anchor = part ? list.find((entry) => isAnchorOf(entry, part.base)) : undefined;
  if (part && anchor) {
    incoming = placedLikeAnchor(message, anchor);
    entries = entries.filter((entry) => !isEchoOf(entry, part.base));
  }
  const index = entries.findIndex((entry) => sameMessage(entry, incoming));
  const merged = index >= 0 ? mergeMessage(entries[index] as ChatMessage, incoming) : incoming;
  const placed = entries === list ? placedInOrder(list, index, merged) : undefined;
  if (placed) return placed;
  const next = entries.slice();
  if (index >= 0) next[index] = merged;
  else next.push(merged);
  return sortMessages(next);
}
