import { loadTab } from './loadTab';
import type { WorkbenchCore } from './workbenchCore';

const FOCUS_SPACING_MS = 1500;

/** A silent refresh of the current tab: on focus at most once per 1.5 s, forced otherwise. */
export async function scheduleListRefresh(core: WorkbenchCore, options: { force?: boolean } = {}): Promise<void> {
  const page = core.deps.page;
  if (page.isHidden()) return;
  loadSelectedMessages(core);
  if (core.refreshRunning || core.foregroundRunning) return;
  const now = core.now();
  if (!options.force && now - core.refreshStartedAt < FOCUS_SPACING_MS) return;
  core.refreshRunning = true;
  core.refreshStartedAt = now;
  try {
    await loadTab(core, core.tab, { silent: true });
  } finally {
    core.refreshRunning = false;
    loadSelectedMessages(core);
  }
}

function loadSelectedMessages(core: WorkbenchCore): void {
  const id = core.selectedId;
  if (!id || !core.scope || !core.deps.page.hasAttention() || core.messages.has(id)) return;
  void core.deps.messages.loadMessagePage(id, 0, { silent: false });
}
