import type { WorkbenchCore } from './workbenchCore';

/** Everything held for the last scope goes: lists, caches, loads and the selection. */
export function resetForScope(core: WorkbenchCore, scope: string): void {
  core.abortLoads();
  core.scope = scope;
  core.tabList = [];
  core.cache = [];
  core.loadedTabs = [];
  core.syncFailed = false;
  core.pending = true;
  core.foregroundRunning = false;
  core.loadingMore = false;
  core.loadedSnapshot = null;
  core.tracker.reset(scope);
  for (const set of [core.seenClosed, core.handledClosings]) set.clear();
  core.closeTokens.clear();
  core.archive.clear();
  core.flagMemo.clear();
  core.reads.clear();
  core.profiles.clear();
  core.flagSavingVisitorId = '';
  core.reloads.clear();
  core.messages = new Map();
  core.typing = new Map();
  core.bumpGenerations();
  core.openSequence.invalidate();
  core.selectedId = '';
  core.joinedId = '';
  core.changed();
}
