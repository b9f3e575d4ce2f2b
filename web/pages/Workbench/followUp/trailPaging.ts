import { isRecord } from '../../../core/records/readers';
import { mergeTrailEvents } from '../../../core/visitors/trailEvents';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';

export interface TrailPage {
  events: VisitorTimelineEvent[];
  nextCursor: string;
  hasMore: boolean;
}

/** One trail answer applied: a first page joins the profile's events, a next page follows the shown ones. */
export function applyTrailAnswer(
  answer: unknown,
  first: boolean,
  shown: readonly VisitorTimelineEvent[],
  profileEvents: readonly VisitorTimelineEvent[],
): TrailPage {
  const record = isRecord(answer) ? answer : {};
  const list = Array.isArray(record.items) ? record.items : Array.isArray(record.rows) ? record.rows : [];
  const items = list.filter(isRecord);
  const nextCursor = typeof record.nextCursor === 'string' ? record.nextCursor.trim() : '';
  return {
    events: first ? mergeTrailEvents(items, profileEvents) : mergeTrailEvents([...shown], items),
    nextCursor,
    hasMore: record.hasMore === true && nextCursor !== '',
  };
}
