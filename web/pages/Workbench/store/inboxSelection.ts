import { SYSTEM_INBOX_ID, isInboxId } from './inboxIds';
import type { WorkbenchCore } from './workbenchCore';

const inboxQuery = (id: string) =>
  `?tab=mine&${id === SYSTEM_INBOX_ID ? 'systemInbox' : 'supportInbox'}=${encodeURIComponent(id)}`;

/** The system or support inbox becomes the selection: settled at once, in 聊天, named in the query. */
export function selectInbox(core: WorkbenchCore, id: string): void {
  if (!isInboxId(id)) return;
  const system = id === SYSTEM_INBOX_ID;
  core.tracker.select(id);
  core.requestedId = '';
  core.requestedSystemInbox = system ? id : '';
  core.requestedSupportInbox = system ? '' : id;
  core.freshSelection = false;
  core.joinedId = '';
  core.foregroundRunning = false;
  core.pending = false;
  const changesTab = core.tab !== 'mine';
  core.tab = 'mine';
  core.setSelection(id);
  const wanted = inboxQuery(id);
  if (core.deps.page.currentQuery() !== wanted) core.deps.page.replaceQuery(wanted);
  if (changesTab) core.onTabChanged?.();
}

/** Hiding the system inbox while it is shown leaves 聊天 without a selection. */
export function leaveSystemInbox(core: WorkbenchCore): void {
  if (core.selectedId !== SYSTEM_INBOX_ID) return;
  core.requestedSystemInbox = '';
  core.clearSelection();
  if (core.deps.page.currentQuery() !== '?tab=mine') core.deps.page.replaceQuery('?tab=mine');
}
