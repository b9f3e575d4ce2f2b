import type { ConversationItem, ConversationRating } from './conversationTypes';
import { firstPresent, firstText, isRecord, read, textOrUnset } from '../../../core/records/readers';
import { numberOrUnset } from './conversationHelpers';
import { isoTimeOrUnset } from './times';

/** The rating inside a payload; none without a conversation id. */
export function parseRating(payload: unknown): ConversationRating | undefined {
  if (!isRecord(payload)) return undefined;
  const data = read(payload, 'data');
  const rating = [payload.rating, read(data, 'rating'), data].find(isRecord) ?? payload;
  const conversationId =
    firstText(rating, ['conversationId', 'conversation_id']) ||
    firstText(payload, ['conversationId', 'conversation_id']) ||
    firstText(data, ['conversationId', 'conversation_id']);
  if (!conversationId) return undefined;
  return {
    id: textOrUnset(firstText(rating, ['id'])),
    conversationId,
    score: numberOrUnset(firstPresent(rating, ['score', 'ratingScore', 'rating'])),
    comment: textOrUnset(firstText(rating, ['comment'])),
    createdAt: isoTimeOrUnset(firstPresent(rating, ['createdAt', 'created_at'])),
  };
}

export function applyRating(item: ConversationItem, rating: ConversationRating): ConversationItem {
  return {
    ...item,
    ratingId: rating.id || item.ratingId,
    ratingScore: rating.score ?? item.ratingScore,
    ratingComment: rating.comment ?? item.ratingComment,
    ratingCreatedAt: rating.createdAt || item.ratingCreatedAt,
  };
}

export function hasRating(item: ConversationItem): boolean {
  return Boolean(item.ratingId) || (typeof item.ratingScore === 'number' && item.ratingScore !== 0);
}
