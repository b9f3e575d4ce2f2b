import type { VisitorIdentity } from '../../../core/identity/visitorIdentity';
import type { VisitorPresentation } from '../../../core/visitors/visitorPresentation';

export type ConversationStatus = 'active' | 'queue' | 'closed';
export type WorkbenchTab = 'mine' | 'queue' | 'recent';

export interface ConversationNote {
  id: string;
  agentId?: string;
  agentName?: string;
  content: string;
  createdAt?: string;
  updatedAt?: string;
}

export interface ConversationRating {
  id?: string;
  conversationId: string;
  score?: number;
  comment?: string;
  createdAt?: string;
}

/**
 * The workbench's own form of a conversation. Unset fields are missing on the server copy;
 * the merges tell an unset field from an empty one where it matters (`tags`, the notes).
 */
export interface ConversationItem extends Partial<VisitorIdentity> {
  id?: string;
  avatarChannel?: string;
  visitorPresentation?: VisitorPresentation;
  widgetStyleId?: string;
  visitorFlagColor?: string;
  visitorFlagUpdatedAt?: string;
  visitorId?: string;
  dodavaviId?: string;
  visitorAvatarUrl?: string;
  /** The visitor's display name. */
  visitor: string;
  source: string;
  channel: string;
  channelAccountId?: string;
  channelAccountName?: string;
  lastMessage: string;
  unread: number;
  time: string;
  status: ConversationStatus;
  assignedAgentId?: string;
  assignedGroupId?: string;
  startedAt?: string;
  closedAt?: string;
  workbenchActivityAt?: string;
  workbenchArchivedAt?: string;
  createdAt?: string;
  lastAgentReplyAt?: string;
  /** Kept as the server wrote it: its sub-millisecond digits decide staleness. */
  updatedAt?: string;
  /** Kept as the server wrote it. */
  lastVisitorMessageAt?: string;
  firstResponseSeconds?: number;
  visitorStatus: string;
  visitorPresenceSource?: string;
  visitorPresenceUpdatedAt?: string;
  visitorLastSeenAt?: string;
  visitorCurrentPage?: string;
  /** Unset: the copy did not say; an empty list clears the tags. */
  tags?: string[];
  internalNotes?: unknown;
  /** Unset when the server copy carried no note field at all, so that it keeps the held notes. */
  noteTimeline?: ConversationNote[];
  notes?: string;
  vip: boolean;
  messageCapabilities?: Record<string, unknown>;
  ratingId?: string;
  ratingScore?: number;
  ratingComment?: string;
  ratingCreatedAt?: string;
  ratingInvited: boolean;
  ratingInvitedAt?: string;
  /** Set by the visitor identity with the name shown. */
  displayName?: string;
  /** Grouped list rows only. */
  sessionCount?: number;
  conversationIds?: string[];
  latestConversationId?: string;
}

/** The visitor's last activity, kept beside a conversation. */
export interface VisitorActivity {
  at: string;
  content: string;
  time: string;
}

export interface SelectionToken {
  scope: string;
  conversationId: string;
  revision: number;
  ready: boolean;
}
