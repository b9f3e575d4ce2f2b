import { App } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { ApiClient } from '../../../core/api/client';
import { ticketListRows, toTicketItem, type TicketItem } from '../../../core/records/ticketRecords';
import { failureMessage } from '../../../core/widgets';
import { belongsToAgent } from '../model/ticketRules';

const LIST_QUERY = { orderBy: 'updatedAt', order: 'DESC', limit: 100 };

/** The agent's tickets, loaded once per agent. */
export function useTicketList(agentId: string) {
  const { message } = App.useApp();
  const [tickets, setTickets] = useState<readonly TicketItem[]>([]);
  const [loading, setLoading] = useState(false);
  // Answers of an earlier load, or of another agent, are dropped.
  const load = useRef({ sequence: 0, agentId });
  load.current.agentId = agentId;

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

  return { tickets, setTickets, loading };
}
