import { useCallback, useEffect, useRef, useState } from 'react';
import type { ApiClientOperations } from '../../../core/api/client';
import { failureText } from '../store/failureText';
import { ticketListRows, toTicketItem, type TicketItem } from '../../../core/records/ticketRecords';

export type TicketsApi = Pick<ApiClientOperations, 'listTickets' | 'getTicket' | 'getTicketThread'>;

export interface TicketsState {
  list: TicketItem[];
  loading: boolean;
  /** The failure of the last load: the tab shows it with a retry instead of an empty count. */
  failure?: string;
}

/**
 * The visitor's tickets, loaded once per visitor key while the tab shows; the refresh button
 * (and the retry after a failure) loads again, and so does a new revision (a ticket made here).
 * A change of key forgets the list.
 */
export function useVisitorTickets(api: TicketsApi, visitorKey: string, active: boolean, revision = 0) {
  const [state, setState] = useState<TicketsState>({ list: [], loading: false });
  const loadedKey = useRef('');
  const generation = useRef(0);

  // Never rejects: a failure shows in the list's state, so the effect and refresh drop it.
  const load = useCallback(
    async (key: string) => {
      const mine = ++generation.current;
      if (!key) {
        setState({ list: [], loading: false });
        return;
      }
      setState((current) => ({ ...current, loading: true, failure: undefined }));
      try {
        const result = await api.listTickets({ visitorId: key, orderBy: 'updatedAt', order: 'DESC', limit: 20 });
        if (mine !== generation.current) return;
        setState({ list: ticketListRows(result.data).map(toTicketItem), loading: false });
      } catch (error) {
        if (mine !== generation.current) return;
        setState({ list: [], loading: false, failure: failureText(error, '访客工单加载失败') });
      } finally {
        if (mine === generation.current) loadedKey.current = key;
      }
    },
    [api],
  );

  useEffect(() => {
    loadedKey.current = '';
    generation.current += 1;
    setState({ list: [], loading: false });
  }, [visitorKey]);

  const loadedRevision = useRef(revision);
  useEffect(() => {
    if (!active || !visitorKey) return;
    if (loadedKey.current === visitorKey && loadedRevision.current === revision) return;
    loadedRevision.current = revision;
    // The load shows its own result and failure.
    void load(visitorKey);
  }, [active, visitorKey, load, revision]);

  // The load shows its own result and failure.
  return { ...state, refresh: () => void load(visitorKey) };
}
