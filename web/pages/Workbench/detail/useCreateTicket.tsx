import { message } from 'antd';
import { useMemo, useRef, useState } from 'react';
import type { AgentProfile } from '../../../core/api/agentProfile';
import { ApiClient } from '../../../core/api/client';
import { hasPermission } from '../../../core/access/permissions';
import { useStoreSelector } from '../../../core/stores';
import { DrawnWhileOpen } from '../../../core/widgets/DrawnWhileOpen';
import { runAction } from '../../../core/widgets/useAction';
import { actRefusal } from '../actions/guards';
import {
  CreateTicketModal,
  ticketAssigneeOptions,
  type CreateTicketModalProps,
  TICKET_CREATE_PERMISSION,
  TICKET_PRIORITY_OPTIONS,
  type TicketDraft,
} from '../../../core/widgets/createTicket';
import { createTicketFlow } from '../actions/ticketCreation';
import { findConversation } from '../store/conversationLists';
import type { WorkbenchCore } from '../store/workbenchCore';

const CLOSED: TicketDraft & { open: boolean } = { open: false, title: '', content: '', priority: 'normal' };

type TicketModalProps = Omit<CreateTicketModalProps, 'assigneeOptions'> & { agent: AgentProfile | null };

/** The dialog reads the colleagues it offers itself, so presence frames redraw it alone. */
function TicketModal({ agent, ...props }: TicketModalProps) {
  const agents = useStoreSelector('presence', (snapshot) => snapshot.agents);
  return <CreateTicketModal {...props} assigneeOptions={ticketAssigneeOptions(agent, agents)} />;
}

/** The create-ticket dialog of the selected conversation; `created` counts the tickets made here. */
export function useCreateTicket(core: WorkbenchCore, agent: AgentProfile | null) {
  const [dialog, setDialog] = useState(CLOSED);
  const [created, setCreated] = useState(0);
  const [saving, setSaving] = useState(false);
  const submitting = useRef(false);
  const live = useRef(agent);
  live.current = agent;
  const permitted = hasPermission(TICKET_CREATE_PERMISSION, agent);
  const flow = useMemo(
    () =>
      createTicketFlow({
        api: ApiClient,
        selected: () => findConversation(core.tabList, core.selectedId) ?? core.localCopy(core.selectedId),
        refusal: (conversation) => actRefusal(conversation, core.tab, core.now()),
        permitted: () => hasPermission(TICKET_CREATE_PERMISSION, live.current),
        warn: (text) => void message.warning(text),
        run: (action) => runAction(action, { loading: false }),
      }),
    [core],
  );

  const openCreateTicket = () => {
    const draft = flow.openCreateTicket();
    if (draft) setDialog({ ...draft, open: true });
  };
  // Content and assignee are forgotten on close; the title and priority come again with the next draft.
  const close = () => setDialog((current) => ({ ...current, open: false, content: '', assigneeId: undefined }));
  const submitTicket = async () => {
    // One ticket per confirm: a second click while the first request runs does nothing.
    if (submitting.current) return;
    submitting.current = true;
    setSaving(true);
    const made = await flow.submitTicket(dialog).finally(() => {
      submitting.current = false;
      setSaving(false);
    });
    if (!made) return;
    close();
    setCreated((count) => count + 1);
  };
  const change = (fields: Partial<TicketDraft>) => setDialog((current) => ({ ...current, ...fields }));

  const modal = (
    <DrawnWhileOpen open={dialog.open}>
      <TicketModal
        agent={agent}
        open={dialog.open}
        title="创建工单"
        okText="创建工单"
        disabled={!permitted || saving}
        ticketTitle={dialog.title}
        content={dialog.content}
        priority={dialog.priority}
        priorityOptions={TICKET_PRIORITY_OPTIONS}
        assigneeId={dialog.assigneeId}
        titlePlaceholder="工单标题"
        contentPlaceholder="填写工单内容，支持加粗、列表和链接"
        onTitleChange={(title) => change({ title })}
        onContentChange={(content) => change({ content })}
        onPriorityChange={(priority) => change({ priority })}
        onAssigneeChange={(assigneeId) => change({ assigneeId })}
        // The submit shows its own outcome.
        onOk={() => void submitTicket()}
        onCancel={close}
      />
    </DrawnWhileOpen>
  );

  return { openCreateTicket, permitted, created, modal };
}
