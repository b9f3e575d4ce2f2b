export type HistoryFilter = 'all' | 'text' | 'image' | 'voice' | 'video' | 'file' | 'link';
export type HistoryRange = 'all' | 'today' | 'week' | 'month';

/** What the drawer reads of a message; the hosts' message records carry these fields. */
export interface HistoryMessage {
  id?: string;
  conversationId?: string;
  from: 'visitor' | 'system' | 'agent';
  type?: string;
  content: string;
  contentHtml?: string;
  welcomeFormatting?: boolean;
  time: string;
  timestamp?: string;
  senderName?: string;
  senderAvatarUrl?: string;
  attachment?: { name: string; size: string; url?: string };
}

export interface HistoryConversation {
  id?: string;
  visitor?: string;
  visitorAvatarUrl?: string;
  avatarChannel?: string;
  vip?: boolean;
}
