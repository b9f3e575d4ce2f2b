import { isInboxId } from './inboxIds';
import { loadTab } from './loadTab';
import type { WorkbenchCore } from './workbenchCore';

const FOCUS_SPACING_MS = 1500;

export interface RefreshOptions {
  force?: boolean;
  /** After a reconnect: the system inbox loads even while another refresh runs, past its own spacing. */
  systemMessagesForce?: boolean;
}

/**
 * A silent refresh of the current tab and the system inbox: on focus at most once per 1.5 s, forced
 * otherwise. Never rejects: both loads keep their own failures, so callers may drop it.
 */
export async function scheduleListRefresh(core: WorkbenchCore, options: RefreshOptions = {}): Promise<void> {
  const page = core.deps.page;
  if (page.isHidden()) return;
  loadSelectedMessages(core);
  const systemForce = options.systemMessagesForce === true;
  if (core.refreshRunning || core.foregroundRunning) {
    // The inbox keeps its own failures.
    if (systemForce) void loadSystemMessages(core, true);
    return;
  }
  const now = core.now();
  if (!options.force && now - core.refreshStartedAt < FOCUS_SPACING_MS) return;
  core.refreshRunning = true;
  core.refreshStartedAt = now;
  try {
    await Promise.all([loadTab(core, core.tab, { silent: true }), loadSystemMessages(core, systemForce)]);
  } finally {
    core.refreshRunning = false;
    loadSelectedMessages(core);
  }
}

/** The inbox reports its own failures (silently); a refresh never fails because of it. */
async function loadSystemMessages(core: WorkbenchCore, force: boolean): Promise<void> {
  try {
    await core.loadSystemMessages?.({ force });
  } catch {
    // Silent loads show nothing.
  }
}

function loadSelectedMessages(core: WorkbenchCore): void {
  const id = core.selectedId;
  // An inbox has no messages of a conversation: asking for them would drop the selection as missing.
  if (!id || isInboxId(id) || !core.scope || !core.deps.page.hasAttention() || core.messages.has(id)) return;
  // The load applies its own page and failure.
  void core.deps.messages.loadMessagePage(id, 0, { silent: false });
}
