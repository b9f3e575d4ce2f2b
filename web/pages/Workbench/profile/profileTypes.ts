import type { VisitorPresentation } from '../../../core/visitors/visitorPresentation';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import type { ConversationNote } from '../model/conversationTypes';

/** The customer behind the selected conversation; every field may be absent. */
export interface DodavaviProfile {
  id?: string;
  visitorId?: string;
  dodavaviId?: string;
  name?: string;
  avatarUrl?: string;
  email?: string;
  phone?: string;
  wechat?: string;
  company?: string;
  city?: string;
  registerAt?: string;
  lastSeen?: string;
  lastSeenAt?: string;
  status?: string;
  visitorPresenceSource?: string;
  visitorPresenceUpdatedAt?: string;
  visitorPresentation?: VisitorPresentation;
  currentPage?: string;
  pageTitle?: string;
  seoKeywords?: string[];
  entryKeyword?: string;
  searchEngine?: string;
  sourcePlatform?: string;
  sourcePlatformCode?: string;
  sourceType?: string;
  clickId?: string;
  referrer?: string;
  /** The promotion fields by their key, `promotionKeyword` included. */
  promotion?: Record<string, string>;
  channel?: string;
  avatarChannel?: string;
  source?: string;
  totalConversations?: number;
  recentEvents?: VisitorTimelineEvent[];
  noteTimeline?: ConversationNote[];
  notes?: string;
  /** Visitor identity fields, when one applies. */
  [identityField: `visitorIdentity${string}` | `visitorDisplay${string}`]: unknown;
}
