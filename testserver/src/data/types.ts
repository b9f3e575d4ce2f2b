/** The records of the demo data set, as the test server keeps them. */
export type AgentStatus = 'online' | 'busy' | 'away' | 'offline';

export interface Merchant {
  id: string;
  name: string;
  companyName: string;
  merchantNo: string;
}

export interface AgentClient {
  clientType: 'desktop' | 'mobile';
  deviceId: string;
  status: AgentStatus;
}

export interface Agent {
  id: string;
  merchantId: string;
  account: string;
  phone: string;
  password: string;
  name: string;
  avatar: string;
  role: string;
  roleName: string;
  roleCodes: string[];
  permissions: string[];
  status: AgentStatus;
  isOwner: boolean;
  memberType: 'owner' | 'member';
  accountLabel: string;
  team: string;
  email: string;
  serviceAvailable: boolean;
  /** How many conversations the agent takes at a time. */
  capacity: number;
  mobilePushWithDesktop: boolean;
  clients: AgentClient[];
  /** Settings sections as last saved ("profile", "notify", ...). */
  settings: Record<string, Record<string, unknown>>;
}

export interface VisitedPage {
  url: string;
  title: string;
  at: string;
}

export interface Visitor {
  id: string;
  merchantId: string;
  name: string;
  channel: string;
  device: string;
  userAgent: string;
  city: string;
  source: string;
  currentPage: string;
  pageTitle: string;
  referrer: string;
  searchEngine: string;
  entryKeyword: string;
  email: string;
  phone: string;
  wechat: string;
  remark: string;
  tags: string[];
  flagColor: string;
  flagUpdatedAt: string;
  /** On line now: its last-seen time follows the clock. */
  online: boolean;
  status: 'browsing' | 'invited' | 'chatting' | 'idle' | 'offline' | 'blocked';
  lastSeenAt: string;
  createdAt: string;
  updatedAt: string;
  widgetStyleId: string;
  dodavaviId: string;
  displayName: string;
  displayNameUpdatedAt: string;
  pages: VisitedPage[];
  /** Served in snake_case, as older platform versions do. */
  legacyForm: boolean;
}

export interface Dodavavi {
  id: string;
  merchantId: string;
  visitorId: string;
  name: string;
  email: string;
  phone: string;
  wechat: string;
  company: string;
  city: string;
  source: string;
  tags: string[];
  remark: string;
  createdAt: string;
  lastContactAt: string;
  lastSeenAt: string;
}

export interface ConversationNote {
  id: string;
  agentId: string;
  agentName: string;
  content: string;
  createdAt: string;
  updatedAt: string;
}

export interface Conversation {
  id: string;
  merchantId: string;
  visitorId: string;
  dodavaviId: string;
  channel: string;
  source: string;
  status: 'queue' | 'active' | 'closed';
  assignedAgentId: string;
  startedAt: string;
  createdAt: string;
  updatedAt: string;
  closedAt: string;
  lastVisitorMessageAt: string;
  lastAgentReplyAt: string;
  unreadCount: number;
  tags: string[];
  notes: ConversationNote[];
  priority: number;
  ratingInvitedAt: string;
  workbenchArchivedAt: string;
  /** Agents who hid it from their recent list. */
  hiddenFor: string[];
  widgetStyleId: string;
  blocked: boolean;
  legacyForm: boolean;
}

export type MessageType = 'text' | 'image' | 'voice' | 'video' | 'file' | 'system' | 'rating_invite';

export interface Attachment {
  id: string;
  name: string;
  mimeType: string;
  size: number;
  url: string;
}

/** How far a messaging channel carried an agent's message; a report raises the version. */
export interface MessageDeliveryRecord {
  state: string;
  version: number;
  provider: string;
  acceptedAt?: string;
  receivedAt?: string;
  readAt?: string;
  errorCode?: string;
  error?: string;
  retryable?: boolean;
}

export interface Message {
  id: string;
  conversationId: string;
  senderType: 'visitor' | 'agent' | 'system';
  senderId: string;
  senderName: string;
  messageType: MessageType;
  content: string;
  contentHtml: string;
  attachments: Attachment[];
  clientMessageId: string;
  quotedMessageId: string;
  status: 'sent' | 'recalled' | 'failed';
  sentAt: string;
  /** Only for messages a channel has reported on. */
  delivery?: MessageDeliveryRecord;
}

export interface Rating {
  id: string;
  conversationId: string;
  score: number;
  comment: string;
  createdAt: string;
}

export interface OfflineMessage {
  id: string;
  merchantId: string;
  visitorId: string;
  visitorName: string;
  channel: string;
  content: string;
  phone: string;
  email: string;
  wechat: string;
  /** Form fields as the widget sent them: a JSON text for some records, an object for others. */
  formValues: string | Record<string, unknown>;
  status: 'unread' | 'read' | 'replied';
  handledByAgentId: string;
  replyContent: string;
  createdAt: string;
}

export interface Ticket {
  id: string;
  merchantId: string;
  title: string;
  content: string;
  status: 'open' | 'processing' | 'waiting_dodavavi' | 'resolved' | 'closed';
  priority: 'low' | 'normal' | 'high' | 'urgent';
  assignedAgentId: string;
  createdByAgentId: string;
  conversationId: string;
  offlineMessageId: string;
  visitorId: string;
  createdAt: string;
  updatedAt: string;
  closedAt: string;
}

export interface TicketEvent {
  id: string;
  ticketId: string;
  eventType: 'created' | 'status' | 'assign' | 'comment' | 'internal_note' | 'update';
  content: string;
  agentId: string;
  agentName: string;
  fromStatus: string;
  toStatus: string;
  fromAgentName: string;
  toAgentName: string;
  createdAt: string;
}

export interface SystemMessage {
  id: string;
  merchantId: string;
  title: string;
  content: string;
  receivedAt: string;
  readBy: string[];
}

export interface QuickReplyGroup {
  id: string;
  merchantId: string;
  scope: 'team' | 'personal';
  ownerAgentId: string;
  name: string;
  sortOrder: number;
  enabled: boolean;
  createdAt: string;
  updatedAt: string;
  legacyForm: boolean;
}

export interface QuickReply {
  id: string;
  merchantId: string;
  categoryId: string;
  scope: 'team' | 'personal';
  ownerAgentId: string;
  resourceType: 'reply' | 'file';
  title: string;
  contentHtml: string;
  content: string;
  fileId: string;
  fileName: string;
  fileUrl: string;
  fileSize: number;
  fileMimeType: string;
  tags: string[];
  enabled: boolean;
  sortOrder: number;
  createdAt: string;
  updatedAt: string;
  legacyForm: boolean;
}

export interface WelcomeMessage {
  id: string;
  messageType: 'message';
  content: string;
  delaySeconds: number;
}

export interface WidgetStyle {
  id: string;
  name: string;
  randomVisitorIdentityEnabled: boolean;
  /** The merchant's shared welcome messages of this style. */
  merchantMessages: WelcomeMessage[];
}

/** An agent's own welcome messages of one style. */
export interface AgentWelcome {
  agentId: string;
  styleId: string;
  messages: WelcomeMessage[];
  usingMerchantDefault: boolean;
}
