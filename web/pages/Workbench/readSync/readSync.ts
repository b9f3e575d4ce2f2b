import { isMissingConversationError } from '../model/conversationHelpers';

export const READ_DELAY_MS = 250;
export const BADGE_DELAY_MS = 500;
export const FAILURE_TOAST_GAP_MS = 10_000;
const UNREAD_WAIT_STEP_MS = 25;
const UNREAD_WAIT_STEPS = 100;

interface ReadSyncEntry {
  dirty: boolean;
  inFlight: boolean;
  timer: unknown;
}

export interface ReadSyncDeps {
  clock: {
    now(): number;
    setTimeout(run: () => void, ms: number): unknown;
    clearTimeout(handle: unknown): void;
  };
  markConversationRead(id: string): Promise<unknown>;
  requestBadgeRefresh(): void;
  /** Every row of the id with unread messages drops to 0; true when one had any. */
  clearUnread(id: string): boolean;
  dismissNotices(id: string): void;
  /** A transfer to this agent less than 6 s ago keeps its notice. */
  isTransferProtected(id: string): boolean;
  scope(): string;
  token(): string;
  selectedId(): string;
  errorToast(text: string): void;
}

export interface ReadSync {
  markConversationSeen(id: string, force?: boolean): void;
  scheduleBadgeRefresh(): void;
  /** Before an unread mark: a read not yet sent is dropped, one in flight is awaited (at most 2.5 s). */
  settleBeforeUnread(id: string): Promise<void>;
  /** The scope changed: entries are forgotten, so a request across the change cannot hold later marks. */
  reset(): void;
  dispose(): void;
}

/** Carries the agent's read marks to the server: one request per conversation at a time, 250 ms after the first mark. */
export function createReadSync(deps: ReadSyncDeps): ReadSync {
  const { clock } = deps;
  let entries = new Map<string, ReadSyncEntry>();
  let badgeTimer: unknown;
  let lastFailureToast = 0;

  const startTimer = (id: string, entry: ReadSyncEntry) => {
    // The flush shows its own failure.
    entry.timer = clock.setTimeout(() => void flushReadSync(id), READ_DELAY_MS);
  };

  function scheduleBadgeRefresh() {
    if (badgeTimer !== undefined) return;
    badgeTimer = clock.setTimeout(() => {
      badgeTimer = undefined;
      deps.requestBadgeRefresh();
    }, BADGE_DELAY_MS);
  }

  async function flushReadSync(id: string) {
    const entry = entries.get(id);
    if (!entry || entry.inFlight || !entry.dirty) return;
    entry.timer = undefined;
    entry.dirty = false;
    entry.inFlight = true;
    const scope = deps.scope();
    const token = deps.token();
    const current = () => scope !== '' && scope === deps.scope() && token === deps.token();
    try {
      await deps.markConversationRead(id);
      if (current()) scheduleBadgeRefresh();
    } catch (error) {
      const shown =
        current() &&
        !isMissingConversationError(error) &&
        deps.selectedId() === id &&
        clock.now() - lastFailureToast >= FAILURE_TOAST_GAP_MS;
      if (shown) {
        lastFailureToast = clock.now();
        deps.errorToast('会话已读状态同步失败');
      }
    }
    if (!current() || entries.get(id) !== entry) return;
    entry.inFlight = false;
    if (entry.dirty && entry.timer === undefined) startTimer(id, entry);
    else if (!entry.dirty) entries.delete(id);
  }

  return {
    markConversationSeen(id, force = false) {
      if (!id) return;
      if (!deps.isTransferProtected(id)) deps.dismissNotices(id);
      const hadUnread = deps.clearUnread(id);
      if (!force && !hadUnread) return;
      let entry = entries.get(id);
      if (!entry) {
        entry = { dirty: false, inFlight: false, timer: undefined };
        entries.set(id, entry);
      }
      entry.dirty = true;
      if (!entry.inFlight && entry.timer === undefined) startTimer(id, entry);
    },
    scheduleBadgeRefresh,
    async settleBeforeUnread(id) {
      const entry = entries.get(id);
      if (entry && entry.timer !== undefined) {
        clock.clearTimeout(entry.timer);
        entry.timer = undefined;
        entry.dirty = false;
        if (!entry.inFlight) entries.delete(id);
      }
      for (let step = 0; step < UNREAD_WAIT_STEPS && entries.get(id)?.inFlight; step += 1) {
        await new Promise<void>((done) => clock.setTimeout(done, UNREAD_WAIT_STEP_MS));
      }
    },
    reset() {
      for (const entry of entries.values()) clock.clearTimeout(entry.timer);
      entries = new Map();
    },
    dispose() {
      for (const entry of entries.values()) clock.clearTimeout(entry.timer);
      entries = new Map();
      clock.clearTimeout(badgeTimer);
      badgeTimer = undefined;
    },
  };
}
