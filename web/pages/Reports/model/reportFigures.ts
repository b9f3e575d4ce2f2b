import { isRecord, toFiniteNumber, type AnyRecord } from '../../../core/records/readers';

/** The overview as the page holds it: six counters that default to 0, the rest as the server sent it. */
export interface ReportsOverview extends AnyRecord {
  active: unknown;
  queue: unknown;
  closedToday: unknown;
  messagesToday: unknown;
  ticketsOpen: unknown;
  offlineNew: unknown;
}

export const EMPTY_OVERVIEW: ReportsOverview = {
  active: 0,
  queue: 0,
  closedToday: 0,
  messagesToday: 0,
  ticketsOpen: 0,
  offlineNew: 0,
};

export function overviewOf(data: unknown): ReportsOverview {
  return { ...EMPTY_OVERVIEW, ...(isRecord(data) ? data : {}) };
}

const clampPercent = (value: number) => Math.max(0, Math.min(100, value));

/** Star rows from 5 down to 1. */
export const RATING_STARS = [5, 4, 3, 2, 1] as const;

export interface ReportFigures {
  total: number;
  totalBar: number;
  active: number;
  closed: number;
  responseSeconds: number;
  responseBar: number;
  conversationMinutes: number;
  conversationBar: number;
  satisfaction: number;
  ratings: number[];
  ratingSample: number;
  ratingBars: number[];
  messages: number;
  ticketsOpen: number;
  offlineNew: number;
  pending: number;
  queue: number;
  timeoutConversations: number;
  transferredConversations: number;
}

function ratingsOf(value: unknown): number[] {
  const list = Array.isArray(value) ? value : [];
  return RATING_STARS.map((_star, index) => Math.max(0, toFiniteNumber(list[index])));
}

/** Every figure the page prints, from the overview alone; bars are percents from 0 to 100. */
export function reportFigures(overview: ReportsOverview): ReportFigures {
  const active = toFiniteNumber(overview.active);
  const closed = toFiniteNumber(overview.closedToday);
  const total = closed + active;
  const responseSeconds = toFiniteNumber(overview.avgResponseSeconds);
  const conversationMinutes = toFiniteNumber(overview.avgConversationMinutes);
  const satisfaction = Math.round(toFiniteNumber(overview.satisfaction));
  const ratings = ratingsOf(overview.ratingCounts);
  const ratingSample = ratings.reduce((sum, count) => sum + count, 0);
  const ticketsOpen = toFiniteNumber(overview.ticketsOpen);
  const offlineNew = toFiniteNumber(overview.offlineNew);
  return {
    total,
    totalBar: clampPercent(Math.round((total / 50) * 100)),
    active,
    closed,
    responseSeconds,
    responseBar: responseSeconds === 0 ? 0 : clampPercent(100 - Math.round(responseSeconds)),
    conversationMinutes,
    conversationBar: clampPercent(Math.round(conversationMinutes * 10)),
    satisfaction,
    ratings,
    ratingSample,
    ratingBars: ratings.map((count) => (ratingSample === 0 ? 0 : Math.round((count / ratingSample) * 100))),
    messages: toFiniteNumber(overview.messagesToday),
    ticketsOpen,
    offlineNew,
    pending: offlineNew + ticketsOpen,
    queue: toFiniteNumber(overview.queue),
    timeoutConversations: toFiniteNumber(overview.timeoutConversations),
    transferredConversations: toFiniteNumber(overview.transferredConversations),
  };
}
