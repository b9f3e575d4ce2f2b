import { App } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { hasPermission } from '../../core/access/permissions';
import { ApiClient } from '../../core/api/client';
import { requestBadgeRefresh } from '../../core/api/domEvents';
import { agentSocket } from '../../core/realtime/agentSocket';
import { realtimeEvents } from '../../core/realtime/dispatcher';
import { RealtimeEvent } from '../../core/realtime/events';
import { useStore } from '../../core/stores';
import { failureMessage, useAction } from '../../core/widgets';
import { TICKET_CREATE_PERMISSION, canSubmitTicket, type TicketDraft } from '../../core/widgets/createTicket';
import type { OfflineMessageItem } from './model/offlineMessageItem';
import {
  belongsToAgent,
  loadedItems,
  processedItem,
  ticketDraftFor,
  withArrivedMessage,
} from './model/offlineMessageRules';

const EMPTY_FORM: TicketDraft = { title: '', content: '', priority: 'normal', assigneeId: '' };

/** The page's list (loaded once per agent, then kept by the realtime channel) and its two actions. */
export function useMessagesData() {
  const { message } = App.useApp();
  const { runAction } = useAction();
  const { agent } = useStore('session');
  const agentId = agent?.id?.trim() || '';
  const [items, setItems] = useState<readonly OfflineMessageItem[]>([]);
  const [source, setSource] = useState<OfflineMessageItem>();
  const [form, setForm] = useState<TicketDraft>(EMPTY_FORM);
  const canCreateTicket = hasPermission(TICKET_CREATE_PERMISSION, agent);
  // Answers of an earlier load, or of another agent, are dropped.
  const load = useRef({ sequence: 0, agentId });
  load.current.agentId = agentId;

  useEffect(() => {
    const sequence = ++load.current.sequence;
    if (!agentId) {
      setItems([]);
      return;
    }
    const current = () => load.current.sequence === sequence && load.current.agentId === agentId;
    ApiClient.listOfflineMessages({ orderBy: 'createdAt', order: 'DESC', limit: 100 }).then(
      (result) => current() && setItems(loadedItems(result.data, agentId)),
      (error: unknown) => current() && void message.error(failureMessage(error, '留言列表加载失败')),
    );
  }, [agentId, message]);

  useEffect(
    () =>
      realtimeEvents(agentSocket).on(RealtimeEvent.offlineMessageNew, ({ fields }) =>
        setItems((known) => withArrivedMessage(known, fields, agentId)),
      ),
    [agentId],
  );

  // Neither the processing nor the ticket's submit rejects: the runner shows a failure.
  const process = async (item: OfflineMessageItem) => {
    if (!belongsToAgent(item, agentId)) {
      void message.warning('只能处理当前客服负责的留言');
      return;
    }
    const result = await runAction(ApiClient.markMessageRead(item.id));
    if (!result) return;
    setItems((known) =>
      known.map((entry) =>
        entry.id === item.id ? processedItem(entry, result.data?.handledByAgentId, agentId) : entry,
      ),
    );
    requestBadgeRefresh();
  };

  const openTicket = (item: OfflineMessageItem) => {
    setSource(item);
    setForm(ticketDraftFor(item, agentId));
  };
  const closeTicket = () => {
    setSource(undefined);
    setForm((current) => ({ ...current, content: '', priority: 'normal', assigneeId: '' }));
  };
  const submitting = useRef(false);
  const submitTicket = async () => {
    if (!source || !canCreateTicket || !canSubmitTicket(form) || submitting.current) return;
    submitting.current = true;
    const created = await runAction(
      ApiClient.createTicketFromMessage(
        source.id,
        form.title.trim(),
        form.content,
        form.priority,
        form.assigneeId || undefined,
      ),
    ).finally(() => {
      submitting.current = false;
    });
    if (!created) return;
    setSource(undefined);
    setForm(EMPTY_FORM);
    requestBadgeRefresh();
  };
  const changeForm = (fields: Partial<TicketDraft>) => setForm((current) => ({ ...current, ...fields }));

  return {
    agentId,
    items,
    process,
    canCreateTicket,
    ticket: { source, form, open: openTicket, close: closeTicket, submit: submitTicket, change: changeForm },
  };
}
