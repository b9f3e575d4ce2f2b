import { firstPresent, isRecord, textOf, type AnyRecord } from '../../../core/records/readers';

/** How far the messaging channel has carried an agent's message. */
export type DeliveryState =
  'stored' | 'pending' | 'processing' | 'accepted' | 'received' | 'read' | 'failed' | 'unknown' | 'legacy';

export interface MessageDelivery {
  state: DeliveryState;
  /** A lower version never replaces a higher one. */
  version: number;
  deliveryCertainty?: string;
  retryable?: boolean;
  provider?: string;
  evidenceSource?: string;
  acceptedAt?: string;
  receivedAt?: string;
  readAt?: string;
  errorCode?: string;
  error?: string;
}

const STATES = new Set<string>([
  'stored',
  'pending',
  'processing',
  'accepted',
  'received',
  'read',
  'failed',
  'unknown',
  'legacy',
]);

const versionOf = (value: unknown) => (Number.isSafeInteger(value) && (value as number) >= 0 ? (value as number) : 0);
const lowerText = (value: unknown) => textOf(value).toLowerCase();

/** Trimmed texts of the keys; empty ones count as none. */
function copyTexts(
  target: MessageDelivery,
  source: AnyRecord,
  fields: readonly (readonly [keyof MessageDelivery, readonly string[]])[],
): void {
  for (const [field, keys] of fields) {
    for (const key of keys) {
      const text = textOf(source[key]);
      if (text) {
        (target as unknown as AnyRecord)[field] = text;
        break;
      }
    }
  }
}

const CURRENT_FORM_FIELDS = [
  ['provider', ['provider']],
  ['evidenceSource', ['evidenceSource']],
  ['acceptedAt', ['acceptedAt']],
  ['receivedAt', ['receivedAt']],
  ['readAt', ['readAt']],
  ['errorCode', ['errorCode']],
  ['error', ['error']],
] as const;

const OLDER_FORM_FIELDS = [
  ['provider', ['provider']],
  ['evidenceSource', ['evidenceSource', 'evidence_source']],
  ['errorCode', ['errorCode', 'error_code']],
  ['error', ['error']],
] as const;

function withRetryable(delivery: MessageDelivery, retryable: unknown): MessageDelivery {
  if (delivery.state === 'unknown') delivery.retryable = false;
  else if (typeof retryable === 'boolean') delivery.retryable = retryable;
  return delivery;
}

function readCurrentForm(message: AnyRecord): MessageDelivery | undefined {
  const record = firstPresent(message, ['delivery', 'channelDelivery.delivery', 'channel_delivery.delivery']);
  if (!isRecord(record)) return undefined;
  const ownState = lowerText(record.state);
  if (!STATES.has(ownState)) return undefined;
  const certainty = textOf(record.deliveryCertainty);
  const unconfirmed = certainty.toLowerCase() === 'unknown' && ownState !== 'received' && ownState !== 'read';
  const delivery: MessageDelivery = {
    state: (unconfirmed ? 'unknown' : ownState) as DeliveryState,
    version: Math.max(versionOf(record.version), versionOf(message.deliveryVersion)),
  };
  if (certainty) delivery.deliveryCertainty = certainty;
  copyTexts(delivery, record, CURRENT_FORM_FIELDS);
  return withRetryable(delivery, record.retryable);
}

function olderFormState(certainty: string, status: string): DeliveryState {
  if (certainty === 'unknown' || status === 'unknown') return 'unknown';
  if (status === 'failed' || status === 'fail' || status === 'error') return 'failed';
  if (status === 'processing' || status === 'pending') return status;
  return 'legacy';
}

function readOlderForm(message: AnyRecord): MessageDelivery | undefined {
  const form = firstPresent(message, ['channelDelivery', 'channel_delivery']);
  if (!isRecord(form)) return undefined;
  const certainty = textOf(firstPresent(form, ['deliveryCertainty', 'delivery_certainty']));
  const status = lowerText(form.status) || lowerText(message.status);
  const version = firstPresent(message, ['deliveryVersion']) ?? firstPresent(form, ['deliveryVersion', 'version']);
  const delivery: MessageDelivery = {
    state: olderFormState(certainty.toLowerCase(), status),
    version: versionOf(version),
  };
  if (certainty) delivery.deliveryCertainty = certainty;
  copyTexts(delivery, form, OLDER_FORM_FIELDS);
  return withRetryable(delivery, form.retryable);
}

/** The delivery record of a server message, in its current or its older form. */
export function readMessageDelivery(message: unknown): MessageDelivery | undefined {
  if (!isRecord(message)) return undefined;
  return readCurrentForm(message) ?? readOlderForm(message);
}

function setFields(delivery: MessageDelivery): Partial<MessageDelivery> {
  const kept: AnyRecord = {};
  for (const [key, value] of Object.entries(delivery)) {
    if (value !== undefined && value !== null && value !== '') kept[key] = value;
  }
  return kept as Partial<MessageDelivery>;
}

/** The record to keep when a message's delivery record arrives again. */
export function mergeMessageDelivery(
  current: MessageDelivery | undefined,
  incoming: MessageDelivery | undefined,
): MessageDelivery | undefined {
  if (!incoming) return current;
  if (!current) return incoming;
  if (incoming.version < current.version) return current;
  if (incoming.version === current.version && current.version > 0) {
    // The record already held wins field by field; the incoming one only fills its gaps.
    return { ...setFields(incoming), ...setFields(current) } as MessageDelivery;
  }
  return { ...current, ...setFields(incoming) } as MessageDelivery;
}

export function isDeliveryRetryable(delivery: MessageDelivery | undefined): boolean {
  return !delivery || (delivery.state === 'failed' && delivery.retryable === true);
}

export function deliverySendStatus(delivery: MessageDelivery | undefined): 'failed' | 'pending' | undefined {
  if (delivery?.state === 'failed') return 'failed';
  if (delivery?.state === 'pending' || delivery?.state === 'processing') return 'pending';
  return undefined;
}
