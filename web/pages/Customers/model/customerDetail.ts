import type { LabelledItem } from '../../../core/api/client/labelledItems';
import type { VisitorProfile } from '../../../core/api/client/visitorProfile';
import { applyVisitorIdentity, visitorStyleKey } from '../../../core/identity/visitorIdentity';
import { asRecord, type AnyRecord, textOf } from '../../../core/records/readers';
import { resolveChannel } from '../../../core/identity/channelRules';
import { isGenericDodavaviName, type DodavaviRow } from './dodavaviRow';
import { keywordList, tagList } from './fieldPicking';
import { addServiceHistoryEntry, toServiceHistoryEntry, type AgentMap } from './serviceHistory';
import { formatSourceLabel, platformLabel } from './sourceLabels';

export const HISTORY_PAGE_SIZE = 10;

/** The first non-blank text of the profile's fields, else the row's value. */
const profileOr = (profile: AnyRecord, keys: readonly string[], fallback: string) =>
  keys.map((key) => textOf(profile[key])).find(Boolean) || fallback;

function nonEmptyList(value: unknown, split: (value: unknown) => string[]): string[] | undefined {
  const list = split(value);
  return list.length ? list : undefined;
}

/** The row with its visitor's profile laid over it, and the profile's conversations as history. */
export function mergeVisitorProfile(row: DodavaviRow, profile: VisitorProfile, agents: AgentMap): DodavaviRow {
  const sourceText = textOf(profile.source);
  const platform = platformLabel({
    sourcePlatform: profile.sourcePlatform,
    platform: profile.platform,
    channel: profile.channel,
    device: profile.device,
    userAgent: profile.userAgent,
  });
  const sourceOf = sourceText || row.sourceCode || row.source || '';
  const merged: DodavaviRow = {
    ...row,
    conversations: [...row.conversations],
    visitorId: profileOr(profile, ['visitorId', 'id'], row.visitorId ?? '') || undefined,
    dodavaviId: profileOr(profile, ['dodavaviId'], row.dodavaviId),
    name: isGenericDodavaviName(row.name) ? profileOr(profile, ['name'], row.name) : row.name,
    avatarUrl: row.avatarUrl || textOf(profile.avatarUrl) || undefined,
    phone: profileOr(profile, ['phone'], row.phone),
    email: profileOr(profile, ['email'], row.email),
    wechat: profileOr(profile, ['wechat'], row.wechat),
    company: profileOr(profile, ['company'], row.company),
    source: sourceOf ? formatSourceLabel(sourceOf) : undefined,
    sourceCode: sourceText || row.sourceCode,
    platform: platform || row.platform,
    searchKeyword: profileOr(profile, ['promotionKeyword', 'entryKeyword'], row.searchKeyword),
    searchEngine: profileOr(profile, ['searchEngine'], row.searchEngine),
    pageTitle: profileOr(profile, ['pageTitle'], row.pageTitle),
    currentPage: profileOr(profile, ['currentPage'], row.currentPage),
    seoKeywords: nonEmptyList(profile.seoKeywords, keywordList) ?? row.seoKeywords,
    tags: nonEmptyList(profile.tags, tagList) ?? row.tags,
    remark: profileOr(profile, ['notes'], row.remark),
    channel: textOf(profile.channel) ? resolveChannel(profile.channel, { fallback: 'unknown' }) : row.channel,
    avatarChannel: row.avatarChannel || '',
    updatedAt: profileOr(profile, ['lastSeenAt'], row.updatedAt ?? '') || undefined,
  };
  const others = visitorStyleKey(row) === 'legacy' ? [] : [profile];
  const shown = applyVisitorIdentity(merged, row, ...others);
  const conversations = [
    profile.latestConversation,
    ...(Array.isArray(profile.conversations) ? profile.conversations : []),
  ];
  for (const conversation of conversations) {
    const id = textOf(asRecord(conversation).id);
    if (!id || shown.conversations.some((entry) => entry.id === id)) continue;
    addServiceHistoryEntry(shown, toServiceHistoryEntry(conversation, agents));
  }
  return shown;
}

/** Labels the fixed rows already show (or that only repeat the customer): left out of the extras. */
const SHOWN_LABELS = new Set(['访客', '客户', '公司', '电话', '邮箱', '微信', '来源', '当前页面', '当前页', '备注']);

export const extraDetailItems = (items: readonly LabelledItem[]) =>
  items.filter((item) => !SHOWN_LABELS.has(item.label));

/** The conversation filter of a customer's history: its visitor, else the customer itself. */
export function historyFilterOf(row: Pick<DodavaviRow, 'visitorId' | 'dodavaviId' | 'id'>): Record<string, string> {
  if (row.visitorId) return { visitorId: row.visitorId };
  const dodavaviId = row.dodavaviId || row.id;
  return dodavaviId ? { dodavaviId } : {};
}

export function historyParams(row: DodavaviRow, page: number) {
  return {
    orderBy: 'updatedAt',
    order: 'DESC',
    limit: HISTORY_PAGE_SIZE,
    offset: (page - 1) * HISTORY_PAGE_SIZE,
    withTotal: true,
    ...historyFilterOf(row),
  };
}

/** A bare list counts itself; a page gives its items (or rows) and the first finite total or count. */
export function readHistoryAnswer(data: unknown): { items: unknown[]; total: number } {
  if (Array.isArray(data)) return { items: data, total: data.length };
  const page = asRecord(data);
  const items = Array.isArray(page.items) ? page.items : Array.isArray(page.rows) ? page.rows : [];
  const finite = [page.total, page.count].find((value) => typeof value === 'number' && Number.isFinite(value));
  return { items, total: typeof finite === 'number' ? finite : items.length };
}
