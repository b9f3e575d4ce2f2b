import type { ConversationItem } from '../model/conversationTypes';

export interface ArchiveMemory {
  clear(): void;
  remember(ids: readonly string[], archivedAt: string): void;
  apply(item: ConversationItem): ConversationItem;
}

/** A conversation archived here stays closed and archived in every later copy, whatever a page says. */
export function createArchiveMemory(): ArchiveMemory {
  const archived = new Map<string, string>();
  return {
    clear: () => archived.clear(),
    remember(ids, archivedAt) {
      if (!archivedAt) return;
      for (const id of ids) if (id && !archived.has(id)) archived.set(id, archivedAt);
    },
    apply(item) {
      if (!item.id) return item;
      if (item.workbenchArchivedAt) archived.set(item.id, item.workbenchArchivedAt);
      const at = archived.get(item.id);
      return at ? { ...item, workbenchArchivedAt: at, status: 'closed', unread: 0 } : item;
    },
  };
}
