import { createPublisher, type ExternalStore } from '../../../core/stores/externalStore';
import type { WorkbenchCore } from '../store/workbenchCore';
import type { PendingTagEdit } from '../listView/groupConversations';

/** What the views read of the running actions. */
export interface ActionFlags {
  tagEdit?: PendingTagEdit;
  archiveSaving: boolean;
}

/** The running actions' flags the views read, and the lock of 移到最近; a scope change ends both. */
export interface ActionFlagStore extends ExternalStore<ActionFlags> {
  readonly current: ActionFlags;
  set(change: Partial<ActionFlags>): void;
  /** A move to 最近 runs. */
  archiving: boolean;
}

export function createActionFlags(core: WorkbenchCore): ActionFlagStore {
  const publisher = createPublisher<ActionFlags>({ archiveSaving: false });
  let flagScope = core.scope;
  const store: ActionFlagStore = {
    subscribe: publisher.subscribe,
    getSnapshot: publisher.getSnapshot,
    get current() {
      return publisher.getSnapshot();
    },
    set(change) {
      publisher.publish({ ...publisher.getSnapshot(), ...change });
    },
    archiving: false,
  };
  // A scope change ends whatever lock the old scope held.
  core.subscribe(() => {
    if (core.scope === flagScope) return;
    flagScope = core.scope;
    store.archiving = false;
    const { tagEdit, archiveSaving } = store.current;
    if (tagEdit || archiveSaving) store.set({ tagEdit: undefined, archiveSaving: false });
  });
  return store;
}
