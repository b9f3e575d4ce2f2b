import { useCallback, useEffect, useMemo } from 'react';
import type { AgentProfile } from '../../../core/api/agentProfile';
import { isOwnerFeatureEnabled } from '../../../core/access';
import { SUPPORT_INBOX_ID, SYSTEM_INBOX_ID } from '../store/inboxIds';
import type { WorkbenchStore } from '../store/workbenchStore';
import { supportInboxEntry } from './inboxEntries';
import { systemEntryOf } from './systemMessagePage';
import { useSystemMessages } from './useSystemMessages';

const OPEN_SYSTEM_EVENT = 'ondaro:open-system-messages';
const OPEN_SUPPORT_EVENT = 'ondaro:open-Velmora-support';

const hiddenKeyOf = (agent: AgentProfile | null | undefined) =>
  agent?.merchantId && agent.id ? `ondaro:system-inbox-hidden:${agent.merchantId}:${agent.id}` : '';

/** The inbox entries of 聊天, their hidden flag, and the links and events that open them. */
export function useInboxEntries(store: WorkbenchStore, agent: AgentProfile | null | undefined, search: string) {
  const hiddenKey = hiddenKeyOf(agent);
  const isSystemSelected = useCallback(() => store.getSnapshot().selectedId === SYSTEM_INBOX_ID, [store]);
  const system = useSystemMessages(hiddenKey, isSystemSelected);
  const { hidden, unhide } = system;
  const owner = isOwnerFeatureEnabled(agent);

  const selectSystem = (id: string) => {
    unhide();
    store.selectInbox(id);
    system.openPage();
  };
  const selectSupport = (id: string) => {
    if (owner && id === SUPPORT_INBOX_ID) store.selectInbox(id);
  };
  const hideSystem = (id: string) => {
    if (id !== SYSTEM_INBOX_ID) return;
    system.hide();
    store.leaveSystemInbox();
  };

  // Every scheduled list refresh reloads the page shown, silently.
  const { load } = system;
  useEffect(() => {
    store.onSystemRefresh(({ force }) => load({ silent: true, force }));
    return () => store.onSystemRefresh(undefined);
  }, [store, load]);

  // An agent who loses owner features (or never had them) loses the support inbox.
  useEffect(() => {
    if (!owner) store.leaveSupportInbox();
  }, [store, owner, search]);

  // Links name an inbox; a hidden system inbox opens only from the bell's link.
  const query = new URLSearchParams(search);
  const systemAsked = query.get('systemInbox') === SYSTEM_INBOX_ID;
  const systemForced = query.get('openSystemInbox') === '1';
  const supportAsked = owner && query.get('supportInbox') === SUPPORT_INBOX_ID;
  useEffect(() => {
    const selected = store.getSnapshot().selectedId;
    if (systemAsked && selected !== SYSTEM_INBOX_ID && (!hidden || systemForced)) selectSystem(SYSTEM_INBOX_ID);
    else if (supportAsked && selected !== SUPPORT_INBOX_ID) selectSupport(SUPPORT_INBOX_ID);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [store, systemAsked, systemForced, supportAsked, hidden]);

  useEffect(() => {
    const openSystem = () => selectSystem(SYSTEM_INBOX_ID);
    const openSupport = () => selectSupport(SUPPORT_INBOX_ID);
    window.addEventListener(OPEN_SYSTEM_EVENT, openSystem);
    window.addEventListener(OPEN_SUPPORT_EVENT, openSupport);
    return () => {
      window.removeEventListener(OPEN_SYSTEM_EVENT, openSystem);
      window.removeEventListener(OPEN_SUPPORT_EVENT, openSupport);
    };
  });

  const entry = useMemo(() => systemEntryOf(system.messages), [system.messages]);
  const systemEntries = useMemo(() => (hidden ? [] : [entry]), [hidden, entry]);
  const supportEntries = useMemo(() => (owner ? [supportInboxEntry] : []), [owner]);
  return { systemEntries, supportEntries, selectSystem, selectSupport, hideSystem, system, systemEntry: entry, owner };
}

export type InboxEntries = ReturnType<typeof useInboxEntries>;
