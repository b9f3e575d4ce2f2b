import { isMissingConversationError } from '../model/conversationHelpers';
import { isWorkbenchConversation, unwrapConversation } from '../model/conversationStatus';
import { isConversationInTab } from '../model/conversationTabs';
import type { ConversationItem } from '../model/conversationTypes';
import { applyClosedConversation } from './closingPath';
import { prepareRecord } from './prepareRecord';
import { removeConversation } from './removeConversation';
import type { WorkbenchCore } from './workbenchCore';

const BATCH = 3;

/**
 * A complete 聊天 page proves an absent conversation gone only after a single read: the ones
 * the agent was working on are read three at a time. Returns the ones still in the tab.
 */
export async function recheckCompleteMinePage(
  core: WorkbenchCore,
  heldAtStart: ReadonlyMap<string, ConversationItem>,
  lookupId: string,
  pageIds: readonly string[],
  dropSet: Set<string>,
  current: () => boolean,
): Promise<ConversationItem[]> {
  const agentId = core.agentId;
  const onPage = new Set(pageIds);
  const candidates = [...heldAtStart.values()].filter(
    (item) =>
      item.id &&
      item.status === 'active' &&
      item.assignedAgentId === agentId &&
      item.id !== lookupId &&
      !onPage.has(item.id),
  );
  const kept: ConversationItem[] = [];
  const inMine = (item: ConversationItem) => isConversationInTab(item, 'mine', agentId, item, core.presenceNow);
  const check = async (id: string) => {
    try {
      const answer = await core.deps.api.getConversation(id, {});
      if (!current()) return;
      const local = core.localCopy(id);
      if (!local || local.assignedAgentId !== agentId) return;
      const record = unwrapConversation(answer.data);
      if (!record || !isWorkbenchConversation(record)) return removeConversation(core, id);
      const item = prepareRecord(core, record);
      if (item.status === 'closed') applyClosedConversation(core, item);
      else if (inMine(item)) {
        kept.push(item);
        dropSet.delete(id);
      } else removeConversation(core, id);
    } catch (error) {
      if (!current()) return;
      if (isMissingConversationError(error)) return removeConversation(core, id);
      const local = core.localCopy(id);
      if (local && inMine(local)) {
        kept.push(local);
        dropSet.delete(id);
      }
    }
  };
  for (let start = 0; start < candidates.length && current(); start += BATCH) {
    await Promise.all(candidates.slice(start, start + BATCH).map((item) => check(item.id as string)));
  }
  return kept;
}
