import { hasConversation, withoutConversation } from './conversationLists';
import { ensureSelection } from './ensureSelection';
import { removeQueryConversation } from './pageQuery';
import type { WorkbenchCore } from './workbenchCore';

/** The server no longer lets the agent see the conversation: it goes with everything hanging on it. */
export function removeConversation(core: WorkbenchCore, id: string): void {
  if (!id) return;
  const known = hasConversation(core.tabList, id) || hasConversation(core.cache, id) || core.reloads.has(id);
  core.reloads.delete(id);
  if (known) {
    core.abortLoads();
    core.bumpGenerations();
    core.foregroundRunning = false;
    core.pending = false;
    core.loadingMore = false;
    core.resetPaging();
  }
  core.tabList = withoutConversation(core.tabList, id);
  core.cache = withoutConversation(core.cache, id);
  if (core.messages.has(id)) {
    core.messages = new Map(core.messages);
    core.messages.delete(id);
  }
  if (core.typing.has(id)) {
    core.typing = new Map(core.typing);
    core.typing.delete(id);
  }
  core.visitorActivity.delete(id);
  core.dismissNotices(id);
  if (core.selectedId === id) core.clearSelection();
  if (core.requestedId === id) {
    core.requestedId = '';
    core.pushedMark = '';
  }
  removeQueryConversation(core, id);
  core.changed();
  ensureSelection(core);
}
