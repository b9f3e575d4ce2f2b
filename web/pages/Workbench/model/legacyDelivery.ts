import type { LegacyChannelDelivery } from './messageTypes';
import { firstPresent, firstText, isRecord, read, textOf, textOrUnset } from '../../../core/records/readers';

const KEPT_STATUSES = new Set(['pending', 'processing', 'sent', 'delivered', 'failed']);
const FAILED_WORDS = new Set(['failed', 'fail', 'error']);

export interface LegacyDeliveryReading {
  record?: LegacyChannelDelivery;
  failed: boolean;
}

const finiteNumber = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

/** The older channel delivery form of a message, and whether it says the delivery failed. */
export function readLegacyDelivery(message: unknown): LegacyDeliveryReading {
  const found = firstPresent(message, ['channelDelivery', 'channel_delivery']);
  const form = isRecord(found) ? found : {};
  const ownStatus = textOf(form.status).toLowerCase();
  const statusWord = ownStatus || textOf(read(message, 'deliveryStatus')).toLowerCase();
  const status = KEPT_STATUSES.has(statusWord) ? (statusWord as LegacyChannelDelivery['status']) : undefined;
  const error =
    firstText(form, ['error', 'errorMessage', 'providerMessage']) ||
    firstText(message, ['channelDeliveryError', 'channel_delivery_error', 'errorMessage']);
  const attempted = form.attempted !== undefined ? Boolean(form.attempted) : status !== undefined || error !== '';
  const retryable = typeof form.retryable === 'boolean' ? form.retryable : read(message, 'retryable');
  const failed =
    FAILED_WORDS.has(ownStatus) ||
    FAILED_WORDS.has(textOf(read(message, 'status')).toLowerCase()) ||
    Boolean(firstText(message, ['channelDeliveryError', 'channel_delivery_error']));
  if (!attempted && !status && !error) return { failed };
  const record: LegacyChannelDelivery = {
    status,
    error,
    attempted,
    deliveryCertainty: textOrUnset(firstText(form, ['deliveryCertainty', 'delivery_certainty'])),
    deliveryVersion:
      finiteNumber(form.deliveryVersion) ??
      finiteNumber(form.version) ??
      finiteNumber(read(message, 'deliveryVersion')) ??
      0,
    errorCode: textOrUnset(
      firstText(form, ['errorCode', 'error_code']) ||
        firstText(message, ['channelDeliveryErrorCode', 'channel_delivery_error_code']),
    ),
    retryable: typeof retryable === 'boolean' ? retryable : undefined,
    nextRetryAt: textOrUnset(
      firstText(form, ['nextRetryAt', 'next_retry_at']) || firstText(message, ['nextRetryAt', 'next_retry_at']),
    ),
    limitText: textOrUnset(firstText(form, ['limitText', 'limit_text'])),
  };
  return { record, failed };
}
