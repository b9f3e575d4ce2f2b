import { useEffect, useMemo } from 'react';
import { ApiClient } from '../../../core/api/client';
import { requestBadgeRefresh } from '../../../core/api/domEvents';
import { getAuthToken } from '../../../core/session/localSession';
import { findConversation } from '../store/conversationLists';
import { isInboxId } from '../store/inboxIds';
import type { WorkbenchSnapshot } from '../store/storeTypes';
import type { WorkbenchStore } from '../store/workbenchStore';
import { createReadSync, type ReadSync } from './readSync';

export interface ReadSyncPage {
  agentId: string;
  onRoute: boolean;
  dismissNotices(id: string): void;
  errorToast(text: string): void;
}

/** Whether the agent reads the selected conversation: settled, on the page, visible, focused and assigned to them. */
export function isSelectionReadable(snapshot: WorkbenchSnapshot, page: Pick<ReadSyncPage, 'agentId' | 'onRoute'>) {
  const id = snapshot.selectedId;
  const settled = snapshot.scope !== '' && !(snapshot.pending && snapshot.loadedSnapshot === null);
  if (!id || isInboxId(id) || !settled || !page.onRoute || !snapshot.attention || !page.agentId) return false;
  const row = findConversation(snapshot.tabList, id) ?? findConversation(snapshot.cache, id);
  return row?.assignedAgentId === page.agentId;
}

function lastVisitorMessageAt(snapshot: WorkbenchSnapshot, id: string): string {
  const row = findConversation(snapshot.tabList, id) ?? findConversation(snapshot.cache, id);
  return row?.lastVisitorMessageAt ?? '';
}

/** The page's read sync: marks the readable selection, and hears of visitor messages that arrive while it is open. */
export function useReadSync(store: WorkbenchStore, snapshot: WorkbenchSnapshot, page: ReadSyncPage): ReadSync {
  const pageRef = useMemo(() => ({ current: page }), []); // eslint-disable-line react-hooks/exhaustive-deps
  pageRef.current = page;
  const readSync = useMemo(
    () =>
      createReadSync({
        clock: {
          now: () => Date.now(),
          setTimeout: (run, ms) => window.setTimeout(run, ms),
          clearTimeout: (handle) => window.clearTimeout(handle as number),
        },
        markConversationRead: (id) => ApiClient.markConversationRead(id),
        requestBadgeRefresh,
        clearUnread: (id) => store.clearUnread(id),
        dismissNotices: (id) => pageRef.current.dismissNotices(id),
        isTransferProtected: (id) => store.isTransferProtected(id),
        scope: () => store.getSnapshot().scope,
        token: () => getAuthToken(),
        selectedId: () => store.getSnapshot().selectedId,
        errorToast: (text) => pageRef.current.errorToast(text),
      }),
    [store, pageRef],
  );
  useEffect(() => {
    store.onVisitorMessageSeen((id) => readSync.markConversationSeen(id, true));
    return () => {
      store.onVisitorMessageSeen(undefined);
      readSync.dispose();
    };
  }, [store, readSync]);
  useEffect(() => readSync.reset(), [readSync, snapshot.scope]);
  const readable = isSelectionReadable(snapshot, page);
  const selectedId = snapshot.selectedId;
  // A reload (after a reconnect, say) may bring visitor messages the open conversation missed, with
  // the server's count: they are read too. An unread mark of the agent's own brings none and holds.
  const openVisitorMessageAt = readable ? lastVisitorMessageAt(snapshot, selectedId) : '';
  useEffect(() => {
    if (readable) readSync.markConversationSeen(selectedId);
  }, [readSync, readable, selectedId, openVisitorMessageAt]);
  return readSync;
}
