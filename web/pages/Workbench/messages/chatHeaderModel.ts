import { formatDuration, secondsSince } from '../model/conversationHelpers';
import { hasRating } from '../model/conversationRating';
import type { ConversationItem } from '../model/conversationTypes';
import {
  conversationPresenceDisplay,
  conversationPresenceView,
  isBlockedStatus,
  visitorPresenceDisplay,
} from '../../../core/visitors/visitorPresence';

/** What the header reads of the view around it. */
export interface HeaderContext {
  readOnly: boolean;
  replyOnly: boolean;
  interactionPending: boolean;
  canReplyToVisitor: boolean;
  presenceNow: number;
}

export interface HeaderFlags {
  shownOnline: boolean;
  muted: boolean;
  blocked: boolean;
  restricted: boolean;
  canAct: boolean;
  canEnd: boolean;
  canClaim: boolean;
  stateLabel: string;
}

export function headerFlags(conversation: ConversationItem, context: HeaderContext): HeaderFlags {
  const { readOnly, replyOnly, interactionPending, presenceNow } = context;
  const closed = conversation.status === 'closed';
  const online = conversationPresenceView(conversation, presenceNow).state === 'online';
  const shownOnline = visitorPresenceDisplay(conversation, presenceNow).state === 'online';
  const display = conversationPresenceDisplay(conversation, presenceNow).state;
  const blocked = display === 'blocked' || isBlockedStatus((conversation.visitorStatus ?? '').trim().toLowerCase());
  const free = !interactionPending && !readOnly && !replyOnly;
  let stateLabel = '会话中';
  if (readOnly && !context.canReplyToVisitor && !interactionPending) stateLabel = '只读历史';
  else if (conversation.status === 'queue') stateLabel = '排队待接入';
  else if (closed) stateLabel = '已结束';
  else if (display === 'offline' || blocked) stateLabel = '访客离线';
  return {
    shownOnline,
    muted: !shownOnline || (closed && !replyOnly),
    blocked,
    restricted: readOnly || closed || !online,
    canAct: free && conversation.status === 'active' && online,
    canEnd: free && conversation.status === 'active',
    canClaim: free && conversation.status === 'queue' && online,
    stateLabel,
  };
}

/** The header's SLA figure, measured against the presence clock. */
export function slaLabel(conversation: ConversationItem, presenceNow: number): string {
  if (conversation.status === 'closed') return '已结束';
  const display = conversationPresenceDisplay(conversation, presenceNow).state;
  if (display === 'offline' || display === 'blocked') return '访客离线';
  const since = formatDuration(secondsSince(conversation.startedAt, presenceNow));
  if (conversation.status === 'queue') return `等待 ${since}`;
  if (conversation.firstResponseSeconds !== undefined)
    return `首响 ${formatDuration(conversation.firstResponseSeconds)}`;
  return `会话 ${since}`;
}

/** The rating-invitation button: its label, its tooltip and whether the conversation allows it. */
export function ratingButton(conversation: ConversationItem): { label: string; tooltip?: string; allowed: boolean } {
  const rated = hasRating(conversation);
  const unsupported = conversation.messageCapabilities?.ratingInvite === false;
  const invited = conversation.ratingInvited;
  const label = rated ? '已评价' : invited ? '已邀评' : '邀评';
  const tooltip = unsupported
    ? '当前渠道暂不支持评价邀请'
    : rated
      ? '本次会话已评价，不能重复邀评'
      : invited
        ? '本次会话已发送评价邀请，不能重复邀评'
        : undefined;
  return { label, tooltip, allowed: !rated && !unsupported && !invited };
}

export type MoreItemKey = 'trail' | 'remark' | 'block' | 'ticket' | 'divider';

export interface MoreMenuInput {
  canViewVisitorTrail: boolean;
  canManageNotes: boolean;
  canCreateTicket: boolean;
}

/** The keys of the more menu in order; a divider only stands between groups that exist. */
export function moreMenuKeys(flags: HeaderFlags, context: HeaderContext, input: MoreMenuInput): MoreItemKey[] {
  const trail: MoreItemKey[] = input.canViewVisitorTrail ? ['trail'] : [];
  const remark: MoreItemKey[] = input.canManageNotes ? ['remark'] : [];
  if (context.readOnly) return [...trail, ...remark];
  const head = flags.restricted
    ? [...trail, ...remark]
    : [...trail, ...(input.canCreateTicket ? (['ticket'] as MoreItemKey[]) : []), ...remark];
  return head.length ? [...head, 'divider', 'block'] : ['block'];
}

/** The block item is off in the recent tab and, outside the restricted case, unless the agent can act. */
export const blockItemDisabled = (flags: HeaderFlags, context: HeaderContext) =>
  context.replyOnly || (!flags.restricted && !flags.canAct);
