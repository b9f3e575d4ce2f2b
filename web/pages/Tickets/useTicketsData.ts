import { App } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { hasPermission } from '../../core/access/permissions';
import { ApiClient } from '../../core/api/client';
import type { Ticket } from '../../core/api/client/tickets';
import { requestBadgeRefresh } from '../../core/api/domEvents';
import {
  pickTicketRecord,
  ticketListRows,
  toTicketEventItem,
  toTicketItem,
  type TicketEventItem,
  type TicketItem,
} from '../../core/records/ticketRecords';
import { useStore, useStoreSelector } from '../../core/stores';
import { formatMonthDayTime } from '../../core/text/time';
import { failureMessage, useAction } from '../../core/widgets';
import {
  assignChoiceRefusal,
  assigneeCandidates,
  belongsToAgent,
  firstAvailable,
  requestedStatus,
  TICKET_PERMISSIONS,
} from './model/ticketRules';

const LIST_QUERY = { orderBy: 'updatedAt', order: 'DESC', limit: 100 };

/** The updated ticket of an answer, else the listed one unchanged. */
const updatedItem = (data: unknown, listed: TicketItem) => {
  const record = pickTicketRecord(data);
  return record ? toTicketItem(record) : listed;
};

/** The list (loaded once per agent), the drawer with its thread, and the three gated actions. */
export function useTicketsData() {
  const { message } = App.useApp();
  const { runAction } = useAction();
  const { agent } = useStore('session');
  const agents = useStoreSelector('presence', (presence) => presence.agents);
  const agentId = agent?.id?.trim() || '';
  const profile = agent ?? undefined;
  const can = {
    assign: hasPermission(TICKET_PERMISSIONS.assign, profile),
    status: hasPermission(TICKET_PERMISSIONS.status, profile),
    comment: hasPermission(TICKET_PERMISSIONS.comment, profile),
  };
  const candidates = assigneeCandidates(agents, agentId);
  const assigneeAvailable = Boolean(firstAvailable(candidates));

  const [tickets, setTickets] = useState<readonly TicketItem[]>([]);
  const [loading, setLoading] = useState(false);
  const [assignTarget, setAssignTarget] = useState<TicketItem>();
  const [assignChoice, setAssignChoice] = useState('');
  const [detail, setDetail] = useState<TicketItem>();
  const [detailLoading, setDetailLoading] = useState(false);
  const [threadLoading, setThreadLoading] = useState(false);
  const [threadRows, setThreadRows] = useState<readonly TicketEventItem[]>([]);
  const [followUpText, setFollowUpText] = useState('');
  // Answers of an earlier load, or of another agent, are dropped.
  const load = useRef({ sequence: 0, agentId });
  load.current.agentId = agentId;
  // The drawer's answers belong to the ticket it showed when they were asked.
  const shown = useRef<string>();
  shown.current = detail?.id;

  useEffect(() => {
    const sequence = ++load.current.sequence;
    if (!agentId) {
      setTickets([]);
      setLoading(false);
      return;
    }
    const current = () => load.current.sequence === sequence && load.current.agentId === agentId;
    setLoading(true);
    ApiClient.listTickets(LIST_QUERY)
      .then(
        (result) =>
          current() &&
          setTickets(
            ticketListRows(result.data)
              .map(toTicketItem)
              .filter((ticket) => belongsToAgent(ticket, agentId)),
          ),
        (error: unknown) => current() && void message.error(failureMessage(error, '工单列表加载失败')),
      )
      .finally(() => current() && setLoading(false));
  }, [agentId, message]);

  // The loads and steps below never reject: each shows its own failure, so the page may drop them.
  const reloadThread = async (id: string) => {
    setThreadLoading(true);
    try {
      const thread = await ApiClient.getTicketThread(id);
      if (shown.current === id) setThreadRows((thread.data?.events ?? []).map(toTicketEventItem));
    } catch (error) {
      void message.error(failureMessage(error, '工单会话流加载失败'));
    } finally {
      setThreadLoading(false);
    }
  };

  /** A changed ticket: the list and an open drawer follow, and the drawer's thread reloads. */
  const followChange = (updated: TicketItem, { leavesList }: { leavesList: boolean }) => {
    setTickets((known) =>
      leavesList
        ? known.filter((ticket) => ticket.id !== updated.id)
        : known.map((ticket) => (ticket.id === updated.id ? updated : ticket)),
    );
    if (shown.current === updated.id) {
      setDetail(updated);
      // The thread shows its own result and failure.
      void reloadThread(updated.id);
    }
    requestBadgeRefresh();
  };

  const openAssign = (ticket: TicketItem) => {
    if (!belongsToAgent(ticket, agentId)) return void message.warning('只能处理当前客服负责的工单');
    if (!can.assign) return void message.warning('当前账号缺少工单分配权限');
    const first = firstAvailable(candidates);
    if (!first) return void message.warning('暂无其他可分配客服');
    setAssignTarget(ticket);
    setAssignChoice(first.value);
  };
  const confirmAssign = async () => {
    const ticket = assignTarget;
    if (!ticket || !assignChoice) return;
    const refusal = assignChoiceRefusal(assignChoice, agentId, candidates);
    if (refusal) return void message.warning(refusal);
    const result = await runAction(ApiClient.assignTicket(ticket.id, assignChoice));
    if (!result) return;
    followChange(updatedItem(result.data, ticket), { leavesList: true });
    setAssignTarget(undefined);
  };

  const changeStatus = async (ticket: TicketItem) => {
    if (!can.status) return void message.warning('当前账号缺少工单状态流转权限');
    const result = await runAction(ApiClient.changeTicketStatus(ticket.id, requestedStatus(ticket)));
    if (result) followChange(updatedItem(result.data, ticket), { leavesList: false });
  };

  const openDetail = async (ticket: TicketItem) => {
    if (!belongsToAgent(ticket, agentId)) return void message.warning('只能查看当前客服负责的工单');
    shown.current = ticket.id;
    setDetail(ticket);
    setThreadRows([]);
    setDetailLoading(true);
    setThreadLoading(true);
    try {
      const [record, thread] = await Promise.all([
        ApiClient.getTicket(ticket.id),
        ApiClient.getTicketThread(ticket.id),
      ]);
      if (shown.current !== ticket.id) return;
      const found = pickTicketRecord(record.data, pickTicketRecord(thread.data?.ticket) as Ticket | undefined);
      setDetail(found ? toTicketItem(found) : ticket);
      setThreadRows((thread.data?.events ?? []).map(toTicketEventItem));
    } catch (error) {
      void message.error(failureMessage(error, '工单详情加载失败'));
    } finally {
      setDetailLoading(false);
      setThreadLoading(false);
    }
  };
  const closeDetail = () => {
    shown.current = undefined;
    setDetail(undefined);
    setThreadRows([]);
    setFollowUpText('');
  };

  const addFollowUp = async () => {
    const ticket = detail;
    if (!ticket || !followUpText.trim()) return;
    if (!can.comment) return void message.warning('当前账号缺少工单跟进权限');
    const result = await runAction(ApiClient.addTicketComment(ticket.id, followUpText));
    if (!result) return;
    if (shown.current === ticket.id) {
      setThreadRows((rows) => [...rows, toTicketEventItem(result.data ?? {})]);
      setFollowUpText('');
    }
    const updatedAt = formatMonthDayTime(new Date(), '-');
    setTickets((known) => known.map((row) => (row.id === ticket.id ? { ...row, updatedAt } : row)));
  };

  return {
    agentId,
    agents,
    tickets,
    loading,
    can,
    assigneeAvailable,
    assign: {
      target: assignTarget,
      choice: assignChoice,
      candidates,
      open: openAssign,
      choose: setAssignChoice,
      confirm: confirmAssign,
      cancel: () => setAssignTarget(undefined),
    },
    changeStatus,
    drawer: {
      detail,
      detailLoading,
      threadLoading,
      threadRows,
      followUpText,
      setFollowUpText,
      open: openDetail,
      close: closeDetail,
      addFollowUp,
    },
  };
}
