import type { ApiResult } from '../../../core/api/apiError';
import type { ApiClientOperations } from '../../../core/api/client';
import { plainTextToParagraphs } from '../../../core/text/richText';
import { canSubmitTicket, type TicketDraft } from '../../../core/widgets/createTicket';
import { NO_MESSAGE_TEXT } from '../model/conversationText';
import type { ConversationItem } from '../model/conversationTypes';

export interface TicketCreationPorts {
  api: Pick<ApiClientOperations, 'createTicket'>;
  selected(): ConversationItem | undefined;
  /** The reason the conversation cannot be acted on, or nothing. */
  refusal(conversation: ConversationItem): string | undefined;
  permitted(): boolean;
  warn(text: string): void;
  /** The common runner without a progress notice: success and failure toasts, never rejects. */
  run<T>(action: Promise<ApiResult<T>>): Promise<ApiResult<T> | undefined>;
}

/** The dialog's first fill: a follow-up of the visitor's last words, urgent for a VIP. */
export function ticketDraftOf(conversation: ConversationItem): TicketDraft {
  const shown = conversation.lastMessage?.trim();
  const last = shown === NO_MESSAGE_TEXT ? '' : shown;
  return {
    title: `${conversation.visitor} 的会话跟进`,
    content: plainTextToParagraphs(last ? `客户最后消息：${last}` : '请补充工单处理内容'),
    priority: conversation.vip ? 'high' : 'normal',
  };
}

/** Creating a ticket from the selected conversation: the opening checks and the submit. */
export function createTicketFlow(ports: TicketCreationPorts) {
  const target = () => {
    const conversation = ports.selected();
    if (!conversation?.id) return undefined;
    const refusal = ports.refusal(conversation);
    if (refusal) {
      ports.warn(refusal);
      return undefined;
    }
    return conversation;
  };

  /** The draft to open the dialog with, or nothing when the dialog must stay closed. */
  function openCreateTicket(): TicketDraft | undefined {
    const conversation = target();
    if (!conversation) return undefined;
    if (!ports.permitted()) {
      ports.warn('当前账号缺少工单创建权限');
      return undefined;
    }
    return ticketDraftOf(conversation);
  }

  /** True once the server made the ticket; the dialog closes then. Never rejects: the runner shows a failure. */
  async function submitTicket(draft: TicketDraft): Promise<boolean> {
    const conversation = target();
    if (!conversation || !ports.permitted() || !canSubmitTicket(draft)) return false;
    const result = await ports.run(
      ports.api.createTicket(
        conversation.id ?? '',
        draft.title.trim(),
        draft.content,
        draft.priority,
        draft.assigneeId || undefined,
      ),
    );
    return Boolean(result);
  }

  return { openCreateTicket, submitTicket };
}
