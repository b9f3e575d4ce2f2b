import { toMillis } from '../../../core/text/time';
import { eventNameOf } from '../../../core/visitors/trailEvents';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import { textOf } from '../../../core/records/readers';

export const PAGE_VISIT_LIMIT = 10;

/** The events whose arrival means the visitor is on another page. */
const PAGE_EVENTS = new Set(['widget.loaded', 'page.changed', 'page.view']);

const eventNumber = (event: VisitorTimelineEvent) => textOf(event.id).replace(/^widget-event-/, '');

/** Newest first: by createdAt, then by the id without its "widget-event-" prefix. */
function newerFirst(a: VisitorTimelineEvent, b: VisitorTimelineEvent): number {
  const byTime = toMillis(textOf(b.createdAt)) - toMillis(textOf(a.createdAt));
  if (byTime !== 0) return byTime;
  return eventNumber(b).localeCompare(eventNumber(a), undefined, { numeric: true });
}

/** What, when it changes, means the visits should be read again: the page, its title and the newest page event. */
export function pageSignature(
  currentPage: string | undefined,
  pageTitle: string | undefined,
  recentEvents: readonly VisitorTimelineEvent[] | undefined,
): string {
  const newest = (recentEvents ?? []).filter((event) => PAGE_EVENTS.has(eventNameOf(event))).sort(newerFirst)[0];
  const newestKey = newest ? `${eventNumber(newest)}@${textOf(newest.createdAt)}` : '';
  return [currentPage ?? '', pageTitle ?? '', newestKey].join('\n');
}

export interface PageVisitAnswer {
  /** The server answered another view: it is too old for the page list. */
  outdated: boolean;
  items: VisitorTimelineEvent[];
}

/** The server's answer read as page visits: those with an address, at most ten, in its order. */
export function readPageVisits(data: unknown): PageVisitAnswer {
  const answer = (data ?? {}) as { view?: unknown; items?: unknown };
  if (answer.view !== 'pages') return { outdated: true, items: [] };
  const items = Array.isArray(answer.items) ? (answer.items as VisitorTimelineEvent[]) : [];
  return { outdated: false, items: items.filter((item) => textOf(item?.pageUrl) !== '').slice(0, PAGE_VISIT_LIMIT) };
}
