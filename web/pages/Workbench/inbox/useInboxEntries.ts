import { useEffect, useMemo, useState } from 'react';
import type { AgentProfile } from '../../../core/api/agentProfile';
import { isOwnerFeatureEnabled } from '../../../core/access';
import { SUPPORT_INBOX_ID, SYSTEM_INBOX_ID } from '../store/inboxIds';
import type { WorkbenchStore } from '../store/workbenchStore';
import { readWorkbenchItem, removeWorkbenchItem, writeWorkbenchItem } from '../workbenchStorage';
import { emptySystemInboxEntry, supportInboxEntry } from './inboxEntries';

const OPEN_SYSTEM_EVENT = 'ondaro:open-system-messages';
const OPEN_SUPPORT_EVENT = 'ondaro:open-Velmora-support';

const hiddenKeyOf = (agent: AgentProfile | null | undefined) =>
  agent?.merchantId && agent.id ? `ondaro:system-inbox-hidden:${agent.merchantId}:${agent.id}` : '';

const isHidden = (key: string) => {
  if (!key) return false;
  try {
    return Array.isArray(JSON.parse(readWorkbenchItem(key) ?? 'null'));
  } catch {
    return false;
  }
};

/** The inbox entries of 聊天, their hidden flag, and the links and events that open them. */
export function useInboxEntries(store: WorkbenchStore, agent: AgentProfile | null | undefined, search: string) {
  const hiddenKey = hiddenKeyOf(agent);
  const [hidden, setHidden] = useState(() => isHidden(hiddenKey));
  useEffect(() => setHidden(isHidden(hiddenKey)), [hiddenKey]);
  const owner = isOwnerFeatureEnabled(agent);

  const unhide = () => {
    setHidden(false);
    if (hiddenKey) removeWorkbenchItem(hiddenKey);
  };
  const selectSystem = (id: string) => {
    unhide();
    store.selectInbox(id);
  };
  const selectSupport = (id: string) => {
    if (owner && id === SUPPORT_INBOX_ID) store.selectInbox(id);
  };
  const hideSystem = (id: string) => {
    if (id !== SYSTEM_INBOX_ID) return;
    setHidden(true);
    if (hiddenKey) writeWorkbenchItem(hiddenKey, '[]');
    store.leaveSystemInbox();
  };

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

  const systemEntries = useMemo(() => (hidden ? [] : [emptySystemInboxEntry]), [hidden]);
  const supportEntries = useMemo(() => (owner ? [supportInboxEntry] : []), [owner]);
  return { systemEntries, supportEntries, selectSystem, selectSupport, hideSystem };
}
