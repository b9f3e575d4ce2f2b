import { App } from 'antd';
import { useRef, useState } from 'react';
import { ApiClient } from '../../../core/api/client';
import type { Ticket } from '../../../core/api/client/tickets';
import {
  pickTicketRecord,
  toTicketEventItem,
  toTicketItem,
  type TicketEventItem,
  type TicketItem,
} from '../../../core/records/ticketRecords';
import { formatMonthDayTime } from '../../../core/text/time';
import { failureMessage, useAction } from '../../../core/widgets';
import { belongsToAgent } from '../model/ticketRules';

interface TicketDrawerOptions {
  agentId: string;
  canComment: boolean;
  /** Updates the listed tickets. */
  setTickets(update: (known: readonly TicketItem[]) => readonly TicketItem[]): void;
}

/** The drawer of one ticket: its record, its thread and the follow-up being written. */
export function useTicketDrawer({ agentId, canComment, setTickets }: TicketDrawerOptions) {
  const { message } = App.useApp();
  const { runAction } = useAction();
  const [detail, setDetail] = useState<TicketItem>();
  const [detailLoading, setDetailLoading] = useState(false);
  const [threadLoading, setThreadLoading] = useState(false);
  const [threadRows, setThreadRows] = useState<readonly TicketEventItem[]>([]);
  const [followUpText, setFollowUpText] = useState('');
  // The drawer's answers belong to the ticket it showed when they were asked.
  const shown = useRef<string>();
  shown.current = detail?.id;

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

  /** A changed ticket: an open drawer shows it, and its thread reloads. */
  const followChange = (updated: TicketItem) => {
    if (shown.current !== updated.id) return;
    setDetail(updated);
    // The thread shows its own result and failure.
    void reloadThread(updated.id);
  };

  const open = async (ticket: TicketItem) => {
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
  const close = () => {
    shown.current = undefined;
    setDetail(undefined);
    setThreadRows([]);
    setFollowUpText('');
  };

  const addFollowUp = async () => {
    const ticket = detail;
    if (!ticket || !followUpText.trim()) return;
    if (!canComment) return void message.warning('当前账号缺少工单跟进权限');
    const result = await runAction(ApiClient.addTicketComment(ticket.id, followUpText));
    if (!result) return;
    if (shown.current === ticket.id) {
      setThreadRows((rows) => [...rows, toTicketEventItem(result.data ?? {})]);
      setFollowUpText('');
    }
    const updatedAt = formatMonthDayTime(new Date(), '-');
    setTickets((known) => known.map((row) => (row.id === ticket.id ? { ...row, updatedAt } : row)));
  };

  const drawer = {
    detail,
    detailLoading,
    threadLoading,
    threadRows,
    followUpText,
    setFollowUpText,
    open,
    close,
    addFollowUp,
  };
  return { drawer, followChange };
}
