import { htmlToText } from '../../text/richText';

export const TICKET_CREATE_PERMISSION = 'dodavavi:ticket:create';

/** What the create-ticket dialog edits. */
export interface TicketDraft {
  title: string;
  /** HTML. */
  content: string;
  priority: string;
  assigneeId?: string;
}

export const TICKET_PRIORITY_OPTIONS = [
  { label: '普通', value: 'normal' },
  { label: '高优先级', value: 'high' },
  { label: '低优先级', value: 'low' },
];

/** A content the ticket may carry: some text beyond empty paragraphs and blanks. */
export const hasTicketText = (html: string) =>
  htmlToText(html)
    .replace(/&nbsp;/g, ' ')
    .trim() !== '';

export const canSubmitTicket = (draft: Pick<TicketDraft, 'title' | 'content'>) =>
  draft.title.trim() !== '' && hasTicketText(draft.content);
