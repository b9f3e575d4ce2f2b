import { dropRecalledMessage } from '../store/messageFrames';
import type { WorkbenchCore } from '../store/workbenchCore';
import { heldMessageLists } from './heldMessageLists';
import type { ConversationRowPort, MessageListPort } from './sendPort';

export interface SendTargets {
  list: MessageListPort;
  rows: ConversationRowPort;
  /** Removes a recalled message everywhere and marks quotes of it recalled. */
  dropRecalled(conversationId: string, messageId: string, clientMessageId: string): void;
  /** A send makes the conversation's notices and toasts obsolete. */
  dismissConversationNotices(conversationId: string): void;
  /** The current tab reloaded without a message (after a recall). */
  reloadTab(): void;
  /** The file an unsent echo has still to upload, from the page or the device. */
  keptFile(conversationId: string, clientMessageId: string): Promise<File | undefined>;
}

/** The workbench's held messages and rows as the send pipeline writes them. */
export function workbenchSendTargets(core: WorkbenchCore): SendTargets {
  const list = heldMessageLists({
    get: (id) => core.messages.get(id) ?? [],
    set: (id, messages) => {
      core.setMessages(id, messages);
      core.changed();
    },
  });
  const rows: ConversationRowPort = {
    setRowLastMessage(id, text, time = '刚刚', timestamp = new Date().toISOString()) {
      const change = (entry: Parameters<Parameters<typeof core.heldTab.update>[1]>[0]) => ({
        ...entry,
        lastMessage: text,
        time,
        lastAgentReplyAt: entry.status === 'active' ? timestamp : entry.lastAgentReplyAt,
      });
      core.heldTab.update(id, change);
      core.heldCache.update(id, change);
      core.changed();
    },
  };
  const dropRecalled = (id: string, messageId: string, clientMessageId: string) => {
    dropRecalledMessage(core, id, messageId, clientMessageId);
    core.changed();
  };
  return {
    list,
    rows,
    dropRecalled,
    dismissConversationNotices: (id) => core.dismissNotices(id),
    reloadTab: () => core.loadSilently?.(),
    keptFile: async (id, clientMessageId) => core.deps.unsent?.keptFile(id, clientMessageId),
  };
}
