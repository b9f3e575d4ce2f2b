import { applyVisitorActivity } from '../model/conversationActivity';
import { isStaleConversationUpdate } from '../../../core/records/conversationStaleness';
import { mergeKeepingClosed, mergeServerConversation } from '../model/conversationMerge';
import type { ConversationItem } from '../model/conversationTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { newerVisitorFlag, readVisitorFlag } from '../../../core/visitors/visitorFlags';
import { applyProfileMemo } from '../profile/profileMemo';
import { findConversation } from './conversationLists';
import type { WorkbenchCore } from './workbenchCore';

const isClosed = (item: ConversationItem | undefined) => item?.status === 'closed';

/** What was read here, the archive memory, the newest profile of the customer or visitor, then the newest flag seen for the visitor. */
export function applyMemos(core: WorkbenchCore, item: ConversationItem): ConversationItem {
  const archived = applyProfileMemo(core.profiles.memo, core.archive.apply(core.reads.apply(item)));
  if (!archived.visitorId) return archived;
  const flag = newerVisitorFlag(core.flagMemo.get(archived.visitorId), readVisitorFlag(archived));
  if (!flag) return archived;
  core.flagMemo.set(archived.visitorId, flag);
  return { ...archived, visitorFlagColor: flag.color, visitorFlagUpdatedAt: flag.updatedAt };
}

/** A server record as the workbench keeps it, before it meets the copies already held. */
export function prepareFresh(core: WorkbenchCore, record: unknown): ConversationItem {
  const item = normalizeConversation(record, undefined, core.now());
  if (item.status === 'closed' && item.id) core.seenClosed.add(item.id);
  const remembered = applyMemos(core, core.archive.apply(item));
  const activity = item.id ? core.visitorActivity.get(item.id) : undefined;
  return activity ? applyVisitorActivity(remembered, activity) : remembered;
}

/**
 * A page or single-read record reconciled with what the workbench holds: a local close wins, a
 * conversation seen closed stays closed, an older server copy does not replace a newer one.
 */
export function prepareRecord(
  core: WorkbenchCore,
  record: unknown,
  heldAtStart?: ReadonlyMap<string, ConversationItem>,
): ConversationItem {
  const server = prepareFresh(core, record);
  const id = server.id ?? '';
  const closedCopy = [findConversation(core.tabList, id), findConversation(core.cache, id)].find(isClosed);
  if (closedCopy) return mergeKeepingClosed(closedCopy, server);
  if (core.seenClosed.has(id)) return { ...server, status: 'closed', unread: 0 };
  const cached = findConversation(core.cache, id) ?? findConversation(core.tabList, id) ?? heldAtStart?.get(id);
  if (!cached) return server;
  if (isStaleConversationUpdate(cached, server)) return mergeKeepingClosed(server, cached);
  return mergeServerConversation(cached, server);
}
