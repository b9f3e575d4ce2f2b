import type { ServerClock } from './clock';
import { DEMO_MERCHANT, DEMO_PASSWORD, seedAgents } from './seedAgents';
import { seedConversations } from './seedConversations';
import { seedAgentWelcomes, seedQuickReplies, seedWidgetStyles } from './seedLibrary';
import { seedOfflineMessages, seedSystemMessages, seedTickets } from './seedRecords';
import { seedCustomers, seedVisitors } from './seedVisitors';
import type * as Records from './types';

export type { Agent, Merchant } from './types';
export { DEMO_PASSWORD };

export interface SmsCode {
  code: string;
  expiresAt: number;
  sentAt: number;
}

/** What the server keeps besides the records: sign-in codes and tickets, switches, id counter. */
export interface Runtime {
  smsCodes: Map<string, SmsCode>;
  /** Back-office tickets for "/auth/sso/exchange": ticket → agent id; each is good once. */
  loginTickets: Map<string, { agentId: string; expiresAt: number }>;
  /** Whether the SMS send answers the code itself as "devCode" (a development convenience). */
  smsDevCode: boolean;
  /** Size limit and media type of each signed upload address, as its signature request stated them. */
  uploadLimits: Map<string, { maxBytes: number; mediaType: string }>;
  /** Plain texts longer than this go out in parts, as a channel with a length limit sends them; 0: never. */
  replyPartLength: number;
  nextId: number;
}

/** The demo data set the test server starts with; every test may reset to it. */
export interface SeedData {
  clock: ServerClock;
  merchants: Records.Merchant[];
  agents: Records.Agent[];
  visitors: Records.Visitor[];
  customers: Records.Dodavavi[];
  conversations: Records.Conversation[];
  messages: Records.Message[];
  ratings: Records.Rating[];
  offlineMessages: Records.OfflineMessage[];
  tickets: Records.Ticket[];
  ticketEvents: Records.TicketEvent[];
  systemMessages: Records.SystemMessage[];
  quickReplyGroups: Records.QuickReplyGroup[];
  quickReplies: Records.QuickReply[];
  widgetStyles: Records.WidgetStyle[];
  agentWelcomes: Records.AgentWelcome[];
  runtime: Runtime;
}

/**
 * Seeds the data set at `at` (default now). The records are the same for the same time, and
 * all their times lie relative to it; given a time, the server's clock runs on from there.
 */
export function seedData(at?: number): SeedData {
  const base = at ?? Date.now();
  const agents = seedAgents();
  const visitors = seedVisitors(base);
  const { conversations, messages, ratings } = seedConversations(base, visitors, agents);
  const { tickets, ticketEvents } = seedTickets(base);
  const { groups, replies } = seedQuickReplies(base);
  return {
    clock: { offsetMs: at === undefined ? 0 : at - Date.now(), seededAt: base },
    merchants: [{ ...DEMO_MERCHANT }],
    agents,
    visitors,
    customers: seedCustomers(visitors),
    conversations,
    messages,
    ratings,
    offlineMessages: seedOfflineMessages(base, visitors),
    tickets,
    ticketEvents,
    systemMessages: seedSystemMessages(base),
    quickReplyGroups: groups,
    quickReplies: replies,
    widgetStyles: seedWidgetStyles(),
    agentWelcomes: seedAgentWelcomes(),
    runtime: {
      smsCodes: new Map(),
      loginTickets: new Map(),
      smsDevCode: true,
      uploadLimits: new Map(),
      replyPartLength: 0,
      nextId: 10000,
    },
  };
}
