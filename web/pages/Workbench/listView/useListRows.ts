import { useMemo, useState } from 'react';
import type { WorkbenchSnapshot } from '../store/storeTypes';
import { cachedRowsOf } from '../store/switchTab';
import { ListRows } from './listRows';

/**
 * The list's rows. While the tab syncs, a tab that had a page in this scope shows its cached rows
 * (`cached`); one that had none shows nothing.
 */
export function useListRows(snapshot: WorkbenchSnapshot, agentId: string) {
  const { tab, pending, loadedSnapshot, presenceNow } = snapshot;
  const syncing = pending && loadedSnapshot === null;
  const cached = syncing && snapshot.loadedTabs.includes(tab);
  // Derived once per change of what they read, not on every publish (a message or a typing preview).
  const { tabList, cache, loadedTabs, keyword, unreadOnly } = snapshot;
  // A burst's snapshot is derived again for the conversations it changed only.
  const [listRows] = useState(() => new ListRows());
  const rows = useMemo(() => {
    if (syncing && !cached) return [];
    const base = syncing ? cachedRowsOf({ cache, loadedTabs }, tab, agentId, presenceNow) : tabList;
    return listRows.derive(base, { tab, agentId, now: presenceNow, keyword, unreadOnly });
  }, [listRows, tabList, cache, loadedTabs, keyword, unreadOnly, syncing, cached, tab, agentId, presenceNow]);
  return { rows, syncing, cached };
}
