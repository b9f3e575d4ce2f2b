import { hasConversation } from './conversationLists';
import { isInboxId } from './inboxIds';
import type { WorkbenchCore } from './workbenchCore';

/**
 * Without a foreground load, a selection that is no longer listed moves to the first row (or none).
 * Until a page of the tab came (its load may have failed) the list still holds another tab's rows.
 */
export function ensureSelection(core: WorkbenchCore): void {
  if (core.foregroundRunning || core.pending) return;
  const id = core.selectedId;
  if (isInboxId(id) || hasConversation(core.tabList, id)) return;
  if (id === '' && core.tabList.length === 0) return;
  core.setSelection(core.tabList[0]?.id ?? '');
}
