import { keepUnchanged } from '../../../core/records/keepUnchanged';
import { hadActivityToday } from '../model/conversationTabs';
import type { ConversationItem } from '../model/conversationTypes';
import { isVisitorOnline, visitorPresenceDisplay, visitorPresenceView } from '../../../core/visitors/visitorPresence';
import type { ConversationList } from './conversationLists';

/**
 * What the views decide by the snapshot's time for a row: its tab (the day of its activity, the
 * shown presence), who looks online and what the agent may do.
 */
const judgementAt = (item: ConversationItem, now: number) =>
  `${hadActivityToday(item, now)} ${isVisitorOnline(item, now)} ${visitorPresenceView(item, now).state} ${visitorPresenceDisplay(item, now).state}`;

/** What the clock's texts draw of a row at the clock's time: the shown presence line ("离线 5 分钟前"). */
const clockTextAt = (item: ConversationItem, now: number) => {
  const shown = visitorPresenceDisplay(item, now);
  return `${shown.state} ${shown.label}`;
};

/** A visitor's last-seen times: a presence poll or a refresh moves them while the visitor stays online. */
const PRESENCE_TIMES = ['visitorLastSeenAt', 'visitorPresenceUpdatedAt'];

/**
 * Whether the views, which drew `drawn` at `drawnAt` and read the clock's texts at `now`, show
 * `next` as it should be shown at `now`: the same row judged alike at both times, or a row whose
 * last-seen times alone moved and which is judged and drawn as the drawn one.
 */
function rowDrawnAlike(drawn: ConversationItem, drawnAt: number, next: ConversationItem, now: number): boolean {
  if (drawn === next) return drawnAt === now || judgementAt(next, drawnAt) === judgementAt(next, now);
  return (
    keepUnchanged(drawn, next, PRESENCE_TIMES) === drawn &&
    judgementAt(drawn, drawnAt) === judgementAt(next, now) &&
    clockTextAt(drawn, now) === clockTextAt(next, now)
  );
}

/**
 * Whether publishing `next` (the store's list at the clock's `now`) would change nothing the views
 * show of `drawn` (the published list, judged at `drawnAt`). The clock's texts (durations,
 * "5 分钟前") of a row that is not republished read the clock themselves.
 */
export function listDrawnAlike(drawn: ConversationList, drawnAt: number, next: ConversationList, now: number): boolean {
  if (drawn === next && drawnAt === now) return true;
  if (drawn.length !== next.length) return false;
  return next.every((item, index) => rowDrawnAlike(drawn[index] as ConversationItem, drawnAt, item, now));
}
