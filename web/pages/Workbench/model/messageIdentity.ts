import type { ChatMessage } from './messageTypes';
import { exactInstant } from '../../../core/text/exactTime';

const LOCAL_ECHO_PREFIX = 'local-';
const PART_ID = /^(.*):part:(\d+)$/;

/** Local echoes of sends carry ids beginning "local-". */
export const isLocalEchoId = (id: string | undefined) => typeof id === 'string' && id.startsWith(LOCAL_ECHO_PREFIX);

export interface PartId {
  base: string;
  index: number;
}

/** "<base>:part:<n>" names part n of a multi-part send whose local echo carried "<base>". */
export function partOf(clientMessageId: string | undefined): PartId | undefined {
  const match = clientMessageId ? PART_ID.exec(clientMessageId) : null;
  return match ? { base: match[1] ?? '', index: Number(match[2]) } : undefined;
}

export function sameMessage(a: ChatMessage, b: ChatMessage): boolean {
  if (a.id && a.id === b.id) return true;
  return Boolean(a.clientMessageId) && a.clientMessageId === b.clientMessageId;
}

/** The facts `compareMessages` reads, worked out once per message. */
export interface MessageOrderKey {
  /** The message's time to the nanosecond: whole seconds since 1970 and nanoseconds of the second. */
  seconds: number;
  nanos: number;
  localEcho: boolean;
  clientOrder: number;
  part: PartId | undefined;
  text: string;
}

const LARGEST_CLIENT_ORDER = Number.MAX_SAFE_INTEGER;

/** Works out the order facts of a message. */
export function computeOrderKey(message: ChatMessage): MessageOrderKey {
  const hasOrder = message.clientOrder !== undefined && message.clientOrder !== null;
  const time = message.sortTimestamp || message.timestamp;
  const { seconds, nanos } = exactInstant(typeof time === 'string' ? time : '');
  return {
    seconds,
    nanos,
    localEcho: isLocalEchoId(message.id),
    clientOrder: hasOrder ? (message.clientOrder as number) : LARGEST_CLIENT_ORDER,
    part: partOf(message.clientMessageId),
    text: hasOrder ? `0-${String(message.clientOrder).padStart(16, '0')}` : `1-${message.id ?? ''}`,
  };
}

// Messages are values that no one changes, so their order facts can be kept by identity for
// lists that are sorted again and again.
const orderKeys = new WeakMap<ChatMessage, MessageOrderKey>();

export function messageOrderKey(message: ChatMessage): MessageOrderKey {
  let key = orderKeys.get(message);
  if (!key) {
    key = computeOrderKey(message);
    orderKeys.set(message, key);
  }
  return key;
}

let collator: Intl.Collator | undefined;

/** Orders the times of two keys: negative, zero or positive. */
export function compareKeyTimes(a: MessageOrderKey, b: MessageOrderKey): number {
  if (a.seconds !== b.seconds) return a.seconds < b.seconds ? -1 : 1;
  return a.nanos === b.nanos ? 0 : a.nanos < b.nanos ? -1 : 1;
}

export function compareOrderKeys(a: MessageOrderKey, b: MessageOrderKey): number {
  const byTime = compareKeyTimes(a, b);
  if (byTime !== 0) return byTime;
  if (a.localEcho && b.localEcho && a.clientOrder !== b.clientOrder) return a.clientOrder - b.clientOrder;
  if (a.part && b.part && a.part.base === b.part.base && a.part.index !== b.part.index) {
    return a.part.index - b.part.index;
  }
  collator ??= new Intl.Collator();
  return collator.compare(a.text, b.text);
}

/** Display order: time to the nanosecond, then send order, then part number, then the order key. */
export function compareMessages(a: ChatMessage, b: ChatMessage): number {
  return compareOrderKeys(messageOrderKey(a), messageOrderKey(b));
}
