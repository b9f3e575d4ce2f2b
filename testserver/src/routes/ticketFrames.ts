import { sendFrame } from '../commands/broadcast';
import type { OfflineMessage, Ticket } from '../data/types';
import type { ServerState } from '../state';
import { stamp } from './access';
import { merchantAgents } from './conversationFrames';
import { ticketView } from './tickets';
import { withoutEmpty } from './views';

/**
 * Who hears of a ticket or an offline message: its agent, or every agent of the merchant while
 * nobody owns it (they all may take it); `also` names agents concerned before the change.
 */
function concerned(state: ServerState, merchantId: string, owner: string, also: string[]): string[] {
  return [...(owner ? [owner] : merchantAgents(state, merchantId)), ...also];
}

/** The agents who hear of the ticket now; taken before an assignment, they hear of it too. */
export const ticketAudience = (state: ServerState, ticket: Ticket) =>
  concerned(state, ticket.merchantId, ticket.assignedAgentId, []);

/** "ticket.created", "ticket.assigned", "ticket.status.updated" or "ticket.updated" with the ticket. */
export function announceTicket(state: ServerState, type: string, ticket: Ticket, also: string[] = []): void {
  const data = { ...ticketView(state, ticket), ticketId: ticket.id };
  sendFrame(concerned(state, ticket.merchantId, ticket.assignedAgentId, also), {
    type,
    data,
    emittedAt: stamp(state),
  });
}

/** "offline.message.new" with the message, as the list reads it. */
export function announceOfflineMessage(state: ServerState, message: OfflineMessage): void {
  sendFrame(concerned(state, message.merchantId, message.handledByAgentId, []), {
    type: 'offline.message.new',
    data: withoutEmpty({ ...message }),
    emittedAt: stamp(state),
  });
}
