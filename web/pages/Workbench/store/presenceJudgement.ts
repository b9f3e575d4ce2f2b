import { hadActivityToday } from '../model/conversationTabs';
import type { ConversationItem } from '../model/conversationTypes';
import { isVisitorOnline, visitorPresenceDisplay, visitorPresenceView } from '../model/visitorPresence';

const sameJudgement = (item: ConversationItem, before: number, after: number) =>
  hadActivityToday(item, before) === hadActivityToday(item, after) &&
  isVisitorOnline(item, before) === isVisitorOnline(item, after) &&
  visitorPresenceView(item, before).state === visitorPresenceView(item, after).state &&
  visitorPresenceDisplay(item, before).state === visitorPresenceDisplay(item, after).state;

/**
 * Whether the presence clock moving from `before` to `after` changes what the views decide by it
 * for a row: its tab (the day of its activity, the shown presence), who looks online and what the
 * agent may do. The clock's texts (durations, "5 分钟前") are not decided here: they read the clock.
 */
export function presenceJudgementsDiffer(
  lists: readonly (readonly ConversationItem[])[],
  before: number,
  after: number,
): boolean {
  return lists.some((list) => list.some((item) => !sameJudgement(item, before, after)));
}
