import { SUPPORT_INBOX_ID, SYSTEM_INBOX_ID, isInboxId } from './inboxIds';
import type { WorkbenchCore } from './workbenchCore';

const inboxKey = (id: string) => (id === SYSTEM_INBOX_ID ? 'systemInbox' : 'supportInbox');
const inboxQuery = (id: string) => `?tab=mine&${inboxKey(id)}=${encodeURIComponent(id)}`;

/** A query that already opens this inbox in 聊天 (the bell's link adds openSystemInbox) stays as it is. */
function namesInbox(search: string, id: string): boolean {
  const query = new URLSearchParams(search);
  return query.get('tab') === 'mine' && query.get(inboxKey(id)) === id && !query.has('conversationId');
}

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
  if (!namesInbox(core.deps.page.currentQuery(), id)) core.deps.page.replaceQuery(inboxQuery(id));
  if (changesTab) core.onTabChanged?.();
}

/** Hiding the system inbox while it is shown leaves 聊天 without a selection. */
export function leaveSystemInbox(core: WorkbenchCore): void {
  if (core.selectedId !== SYSTEM_INBOX_ID) return;
  core.requestedSystemInbox = '';
  core.clearSelection();
  if (core.deps.page.currentQuery() !== '?tab=mine') core.deps.page.replaceQuery('?tab=mine');
}

/** An agent without owner features loses the support inbox: the selection and the query's value. */
export function leaveSupportInbox(core: WorkbenchCore): void {
  core.requestedSupportInbox = '';
  if (core.selectedId === SUPPORT_INBOX_ID) {
    core.clearSelection();
    core.foregroundRunning = false;
    core.pending = false;
  }
  const query = new URLSearchParams(core.deps.page.currentQuery());
  if (query.get('supportInbox') !== SUPPORT_INBOX_ID) return;
  query.delete('supportInbox');
  const rest = query.toString();
  core.deps.page.replaceQuery(rest ? `?${rest}` : '');
}
