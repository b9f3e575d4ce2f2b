import { App } from 'antd';
import { useState } from 'react';
import { ApiClient } from '../../../core/api/client';
import type { TicketItem } from '../../../core/records/ticketRecords';
import { useAction } from '../../../core/widgets';
import { assignChoiceRefusal, belongsToAgent, firstAvailable, type AssigneeCandidate } from '../model/ticketRules';
import { updatedItem } from './updatedItem';

interface TicketAssignOptions {
  agentId: string;
  canAssign: boolean;
  candidates: AssigneeCandidate[];
  /** The assigned ticket leaves the agent's list. */
  onAssigned(updated: TicketItem): void;
}

/** The assignment dialog: which ticket, to whom, and the request. */
export function useTicketAssign({ agentId, canAssign, candidates, onAssigned }: TicketAssignOptions) {
  const { message } = App.useApp();
  const { runAction } = useAction();
  const [target, setTarget] = useState<TicketItem>();
  const [choice, setChoice] = useState('');

  const open = (ticket: TicketItem) => {
    if (!belongsToAgent(ticket, agentId)) return void message.warning('只能处理当前客服负责的工单');
    if (!canAssign) return void message.warning('当前账号缺少工单分配权限');
    const first = firstAvailable(candidates);
    if (!first) return void message.warning('暂无其他可分配客服');
    setTarget(ticket);
    setChoice(first.value);
  };
  // Never rejects: the request shows its own failure.
  const confirm = async () => {
    const ticket = target;
    if (!ticket || !choice) return;
    const refusal = assignChoiceRefusal(choice, agentId, candidates);
    if (refusal) return void message.warning(refusal);
    const result = await runAction(ApiClient.assignTicket(ticket.id, choice));
    if (!result) return;
    onAssigned(updatedItem(result.data, ticket));
    setTarget(undefined);
  };

  return { target, choice, candidates, open, choose: setChoice, confirm, cancel: () => setTarget(undefined) };
}
