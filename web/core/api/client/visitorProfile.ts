import { toLabelledItems, VISITOR_DETAIL_LABELS, type LabelledItem } from './labelledItems';
import { asRecord, type AnyRecord } from '../../records/readers';

/** The visitor record spread flat, with its detail lines and the lists of its history. */
export type VisitorProfile = AnyRecord & {
  detailItems: LabelledItem[];
  conversationCount: unknown;
  latestConversation: unknown;
  conversations: unknown[];
  serviceRecords: unknown[];
  transferRecords: unknown[];
  tickets: unknown[];
  ticketEvents: unknown[];
  offlineMessages: unknown[];
  timeline: unknown[];
  recentEvents: unknown[];
};

const HISTORY_LISTS = [
  'conversations',
  'serviceRecords',
  'transferRecords',
  'tickets',
  'ticketEvents',
  'offlineMessages',
  'timeline',
] as const;

/** Builds the profile from the detail answer; missing lists become empty lists, never a failure. */
export function normalizeVisitorProfile(data: unknown): VisitorProfile {
  const answer = asRecord(data);
  const visitor = asRecord(answer.visitor);
  const lists = Object.fromEntries(HISTORY_LISTS.map((name) => [name, answer[name] ?? []]));
  return {
    ...visitor,
    detailItems: toLabelledItems(visitor, VISITOR_DETAIL_LABELS),
    conversationCount: answer.conversationCount,
    latestConversation: answer.latestConversation,
    ...lists,
    recentEvents: answer.timeline ?? answer.recentEvents ?? [],
  } as VisitorProfile;
}
