import { App } from 'antd';
import { hasPermission } from '../../../core/access/permissions';
import { ApiClient } from '../../../core/api/client';
import { requestBadgeRefresh } from '../../../core/api/domEvents';
import type { TicketItem } from '../../../core/records/ticketRecords';
import { useStore, useStoreSelector } from '../../../core/stores';
import { useAction } from '../../../core/widgets';
import { assigneeCandidates, firstAvailable, requestedStatus, TICKET_PERMISSIONS } from '../model/ticketRules';
import { updatedItem } from './updatedItem';
import { useTicketAssign } from './useTicketAssign';
import { useTicketDrawer } from './useTicketDrawer';
import { useTicketList } from './useTicketList';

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

  const { tickets, setTickets, loading } = useTicketList(agentId);
  const { drawer, followChange: drawerFollows } = useTicketDrawer({ agentId, canComment: can.comment, setTickets });

  /** A changed ticket: the list and an open drawer follow. */
  const followChange = (updated: TicketItem, { leavesList }: { leavesList: boolean }) => {
    setTickets((known) =>
      leavesList
        ? known.filter((ticket) => ticket.id !== updated.id)
        : known.map((ticket) => (ticket.id === updated.id ? updated : ticket)),
    );
    drawerFollows(updated);
    requestBadgeRefresh();
  };

  const assign = useTicketAssign({
    agentId,
    canAssign: can.assign,
    candidates,
    onAssigned: (updated) => followChange(updated, { leavesList: true }),
  });

  // Never rejects: the request shows its own failure.
  const changeStatus = async (ticket: TicketItem) => {
    if (!can.status) return void message.warning('当前账号缺少工单状态流转权限');
    const result = await runAction(ApiClient.changeTicketStatus(ticket.id, requestedStatus(ticket)));
    if (result) followChange(updatedItem(result.data, ticket), { leavesList: false });
  };

  return {
    agentId,
    agents,
    tickets,
    loading,
    can,
    assigneeAvailable: Boolean(firstAvailable(candidates)),
    assign,
    changeStatus,
    drawer,
  };
}
