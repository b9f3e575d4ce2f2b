import { requestBadgeRefresh } from '../../../core/api/domEvents';
import { applyVisitorIdentity, readVisitorIdentity } from '../../../core/identity/visitorIdentity';
import type { ConversationItem } from '../model/conversationTypes';
import { newerVisitorFlag, readVisitorFlag, type VisitorFlagColor } from '../../../core/visitors/visitorFlags';
import { profileFromVisitor } from '../profile/buildProfile';
import { profileMemoKeys, rememberProfile } from '../profile/profileMemo';
import type { DodavaviProfile } from '../profile/profileTypes';
import { findConversation, mapConversations, updateConversation } from './conversationLists';
import { failureText } from './failureText';
import type { WorkbenchCore } from './workbenchCore';
import { stringOf } from '../../../core/records/readers';

function updateBoth(core: WorkbenchCore, change: (list: WorkbenchCore['tabList']) => WorkbenchCore['tabList']) {
  core.tabList = change(core.tabList);
  core.cache = change(core.cache);
  core.changed();
}

/** The list's 设为未读: only for the agent's own active row that has nothing unread. */
export async function markUnread(core: WorkbenchCore, row: ConversationItem): Promise<void> {
  const id = row.latestConversationId || row.id || '';
  const agentId = core.agentId;
  if (!id || !agentId || row.status !== 'active' || row.assignedAgentId !== agentId || row.unread > 0) return;
  const capture = core.capture();
  try {
    const result = await core.deps.api.markConversationUnread(id);
    if (!core.isCurrent(capture)) return;
    if (result.message) core.deps.page.successToast(result.message);
    const count = Number(result.data?.unreadCount);
    const unread = Number.isFinite(count) && count >= 1 ? count : 1;
    core.reads.forget(id);
    updateBoth(core, (list) => updateConversation(list, id, (entry) => ({ ...entry, unread })));
    requestBadgeRefresh();
  } catch (error) {
    if (core.isCurrent(capture)) core.deps.page.errorToast(failureText(error, '操作失败，请稍后重试'));
  }
}

/**
 * A record of the visitor with the agent's name: one with a visitor identity gets it as its
 * manual display name, any other in `field` (a row's `visitor`, a profile's `name`).
 */
function withAgentName<T extends object>(
  record: T,
  field: 'visitor' | 'name',
  name: string,
  answer: Record<string, unknown>,
): T {
  if (!readVisitorIdentity(record)) return { ...record, [field]: name };
  const updatedAt =
    answer.visitorIdentityUpdatedAt ?? answer.updatedAt ?? (record as Record<string, unknown>).visitorIdentityUpdatedAt;
  const identity = {
    ...record,
    visitorDisplayName: name,
    visitorDisplayNameSource: 'manual',
    visitorIdentityUpdatedAt: updatedAt,
  };
  return applyVisitorIdentity(identity, identity);
}

/**
 * The visitor's new name on every row and kept profile of that visitor or of the same customer, and
 * in the profile memo, so that later copies still bearing the old name (a close's answer, a list
 * reload) show the new one.
 */
function applyVisitorName(core: WorkbenchCore, row: ConversationItem, name: string, answer: Record<string, unknown>) {
  const sameVisitor = (entry: { visitorId?: string; dodavaviId?: string }) =>
    (row.visitorId !== undefined && entry.visitorId === row.visitorId) ||
    (row.dodavaviId !== undefined && row.dodavaviId !== '' && entry.dodavaviId === row.dodavaviId);
  const renamed = (entry: ConversationItem) =>
    sameVisitor(entry) ? withAgentName(entry, 'visitor', name, answer) : entry;
  updateBoth(core, (list) => mapConversations(list, renamed));
  const renamedProfile = (profile: DodavaviProfile) =>
    sameVisitor(profile) ? withAgentName(profile, 'name', name, answer) : undefined;
  core.profiles.update(renamedProfile);
  const { memo } = core.profiles;
  for (const [key, profile] of memo) memo.set(key, renamedProfile(profile) ?? profile);
  // A visitor the memo knows nothing of yet is remembered as the renamed row shows them.
  const first = row.id ? core.localCopy(row.id) : undefined;
  const profile = first && profileFromVisitor({}, first);
  if (profile && !profileMemoKeys(profile).some((key) => memo.has(key))) rememberProfile(memo, profile);
}

/** Saves the name the agent typed; resolves true when it was saved for this scope. */
export async function renameVisitor(core: WorkbenchCore, name: string, row: ConversationItem): Promise<boolean> {
  const { page } = core.deps;
  if (!row.visitorId) {
    page.warningToast('当前会话缺少访客 ID，暂不能修改用户名');
    return false;
  }
  const trimmed = name.trim();
  if (!trimmed) {
    page.warningToast('用户名不能为空');
    return false;
  }
  const capture = core.capture();
  if (!capture.scope || !capture.token) return false;
  try {
    const result = await core.deps.api.saveVisitorName(row.visitorId, trimmed);
    if (!core.isCurrent(capture)) return false;
    const answer = (result.data ?? {}) as Record<string, unknown>;
    applyVisitorName(core, row, stringOf(answer.visitorDisplayName).trim() || trimmed, answer);
    return true;
  } catch (error) {
    if (core.isCurrent(capture)) page.errorToast(failureText(error, '用户名保存失败'));
    return false;
  }
}

/** The flag picker's choice: one save at a time, applied only when the server confirms it. */
export async function saveFlagChoice(core: WorkbenchCore, row: ConversationItem, color: VisitorFlagColor | '') {
  const visitorId = row.visitorId ?? '';
  const capture = core.capture();
  if (!visitorId || core.flagSavingVisitorId || !capture.scope || !capture.token) return;
  core.flagSavingVisitorId = visitorId;
  core.changed();
  try {
    const result = await core.deps.api.saveVisitorFlag(visitorId, color);
    if (!core.isCurrent(capture)) return;
    const answer = result.data ?? {};
    if (answer.visitorId !== visitorId || answer.flagColor !== color) throw new Error('服务器未确认旗子标记，请重试');
    const flag = newerVisitorFlag(core.flagMemo.get(visitorId), readVisitorFlag(answer));
    if (!flag) return;
    core.flagMemo.set(visitorId, flag);
    const flagged = (entry: ConversationItem) =>
      entry.visitorId === visitorId
        ? { ...entry, visitorFlagColor: flag.color, visitorFlagUpdatedAt: flag.updatedAt }
        : entry;
    updateBoth(core, (list) => mapConversations(list, flagged));
  } catch (error) {
    if (core.isCurrent(capture)) core.deps.page.errorToast(failureText(error, '旗子标记保存失败'));
  } finally {
    if (core.isCurrent(capture)) {
      core.flagSavingVisitorId = '';
      core.changed();
    }
  }
}

/** Read sync: every row of the id with unread messages drops to 0; true when one had any. */
export function clearUnread(core: WorkbenchCore, id: string): boolean {
  core.reads.noteRead(id, [findConversation(core.tabList, id), findConversation(core.cache, id)]);
  const unread = (entry: ConversationItem) => entry.id === id && entry.unread > 0;
  if (!core.tabList.some(unread) && !core.cache.some(unread)) return false;
  updateBoth(core, (list) => mapConversations(list, (entry) => (unread(entry) ? { ...entry, unread: 0 } : entry)));
  return true;
}
