import { isLocalEchoId } from '../model/messageIdentity';
import type { ChatMessage } from '../model/messageTypes';
import type { WorkbenchCore } from './workbenchCore';

/** A row the workbench made itself (a send's echo, a local line): no server page brings it back. */
const holdsOwnRows = (list: readonly ChatMessage[]) =>
  list.some((message) => message.localRow || isLocalEchoId(message.id));

/**
 * Lets go of the held messages of a closed conversation the agent is not looking at, so that a
 * day's closed conversations do not pile up in the page. Opening it again reads its newest page.
 */
export function releaseClosedMessages(core: WorkbenchCore, id: string): void {
  if (!id || id === core.selectedId) return;
  const list = core.messages.get(id);
  if (!list || holdsOwnRows(list)) return;
  if (core.seenClosed.has(id) || core.localCopy(id)?.status === 'closed') core.dropMessages(id);
}
