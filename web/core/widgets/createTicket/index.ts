export { CreateTicketModal } from './CreateTicketModal';
export type { CreateTicketModalProps } from './CreateTicketModal';
export { ticketAssigneeOptions } from './ticketAssignees';
export type { AssigneeOption } from './ticketAssignees';
export { canSubmitTicket, TICKET_CREATE_PERMISSION, TICKET_PRIORITY_OPTIONS, type TicketDraft } from './ticketDraft';
