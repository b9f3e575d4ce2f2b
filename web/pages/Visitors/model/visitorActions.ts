import { isRecord, textOf } from '../../../core/records/readers';
import { isOnlineAt } from './presence';
import { NO_PAGE, type VisitorRow } from './visitorRow';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';

export const OFFLINE_WARNING = '访客当前不在线，不能邀请或主动发起会话';
export const NOTHING_SELECTED = '请先选择需要邀请的访客';
export const SOME_WENT_OFFLINE = '部分访客已离线，请重新确认邀请对象';
export const TRAIL_LIMIT = 12;

/** The visitor as the list holds it, else the row the action came from, checked at `now`. */
export function isActionable(list: readonly VisitorRow[], row: VisitorRow, now: number): boolean {
  return isOnlineAt(list.find((listed) => listed.id === row.id) ?? row, now);
}

export type BatchInvitePlan =
  { kind: 'nothing-selected' } | { kind: 'reduced'; kept: string[] } | { kind: 'send'; ids: string[] };

/** Sends only when every selected visitor is listed and on line; otherwise keeps those who are. */
export function planBatchInvite(
  selected: readonly string[],
  list: readonly VisitorRow[],
  now: number,
): BatchInvitePlan {
  if (selected.length === 0) return { kind: 'nothing-selected' };
  const kept = selected.filter((id) => {
    const row = list.find((listed) => listed.id === id);
    return row !== undefined && isOnlineAt(row, now);
  });
  return kept.length === selected.length ? { kind: 'send', ids: kept.map(String) } : { kind: 'reduced', kept };
}

/** The started conversation's id: of `conversation`, of `data.conversation`, or of the data itself. */
export function startedConversationId(data: unknown): string {
  if (!isRecord(data)) return '';
  const inner = isRecord(data.data) ? data.data : undefined;
  const conversation = isRecord(data.conversation)
    ? data.conversation
    : inner && isRecord(inner.conversation)
      ? inner.conversation
      : data;
  return textOf(conversation.id) || textOf(conversation.conversationId);
}

export const workbenchRoute = (conversationId: string) =>
  `/workbench?tab=mine&conversationId=${encodeURIComponent(conversationId)}`;

/** The remark box's first text when the drawer opens on a visitor. */
export const remarkDraft = (row: VisitorRow) => `${row.name} 当前关注：${row.lastAction}`;

/** The profile's trail: its timeline, else its recent events. */
export function trailOf(profile: unknown): VisitorTimelineEvent[] {
  if (!isRecord(profile)) return [];
  const list =
    Array.isArray(profile.timeline) && profile.timeline.length > 0
      ? profile.timeline
      : Array.isArray(profile.recentEvents)
        ? profile.recentEvents
        : [];
  return list.filter(isRecord);
}

/** Shown in place of an empty trail: device, page and latest action, each once. */
export function trailFallback(row: VisitorRow): string[] {
  const values = [row.device, row.page === NO_PAGE ? '' : row.page, row.lastAction].filter(Boolean);
  return [...new Set(values)];
}
