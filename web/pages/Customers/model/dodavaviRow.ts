import { resolveChannel } from '../../../core/identity/channelRules';
import { applyVisitorIdentity, visitorStyleKey, type VisitorIdentity } from '../../../core/identity/visitorIdentity';
import {
  asRecord,
  firstPresent,
  firstVisibleText,
  type AnyRecord,
  untrimmedTextOf,
} from '../../../core/records/readers';
import type { ChannelId } from '../../../core/tables/channels';
import { toMillis } from '../../../core/text/time';
import { contactSources, countOf, pickTextField, seoKeywordsOf, tagList, visitSources } from './fieldPicking';
import { avatarOf, type HistoryHolder, type ServiceHistoryEntry } from './serviceHistory';
import { formatSourceLabel, platformLabel } from './sourceLabels';

/** A customer record as the list and the detail show it. */
export interface DodavaviRow extends HistoryHolder, Partial<VisitorIdentity> {
  id: string;
  widgetStyleId?: string;
  dodavaviId: string;
  visitorId?: string;
  name: string;
  avatarUrl?: string;
  avatarChannel: string;
  phone: string;
  email: string;
  wechat: string;
  company: string;
  sourceCode: string;
  source?: string;
  platform: string;
  searchKeyword: string;
  searchEngine: string;
  seoKeywords: string[];
  pageTitle: string;
  currentPage: string;
  tags: string[];
  remark: string;
  createdAt?: string;
  updatedAt?: string;
  lastContactAt?: string;
  lastContactTime: number;
  agent: string;
  channel: ChannelId;
  aggregateConversationCount: number;
  conversationCount: number;
  conversations: ServiceHistoryEntry[];
}

const GENERIC_NAMES = new Set(['访客', '游客', '匿名访客', '用户', '未知访客', '客户']);

/** Names that say nothing about the person: blank, or a word such as 访客 (blanks inside ignored). */
export function isGenericDodavaviName(name: unknown): boolean {
  const squeezed = (typeof name === 'string' ? name : '').replace(/\s+/g, '');
  return !squeezed || GENERIC_NAMES.has(squeezed);
}

const trimmedFirstPresent = (record: AnyRecord, keys: readonly string[]) =>
  untrimmedTextOf(firstPresent(record, keys)).trim();

/** The shown name of a customer: its own, else a contact, else the visitor's, else the company. */
export function dodavaviDisplayName(record: AnyRecord, visitor: unknown): string {
  const person = asRecord(visitor);
  const own = trimmedFirstPresent(record, ['name', 'dodavaviName', 'dodavavi_name']);
  if (!isGenericDodavaviName(own)) return own;
  const contactSlots: [AnyRecord, string][] = [
    [record, 'phone'],
    [person, 'phone'],
    [record, 'wechat'],
    [person, 'wechat'],
    [record, 'email'],
    [person, 'email'],
  ];
  const slot = contactSlots.find(([source, key]) => source[key] !== undefined && source[key] !== null);
  const contact = slot ? untrimmedTextOf(slot[0][slot[1]]).trim() : '';
  if (contact) return `客户 ${contact}`;
  const visitorName = firstVisibleText(person, ['name']) || firstVisibleText(record, ['visitorName']);
  if (!isGenericDodavaviName(visitorName)) return visitorName;
  return firstVisibleText(record, ['company']) || firstVisibleText(person, ['company']) || '未命名客户';
}

const timeText = (record: AnyRecord, keys: readonly string[]) => {
  const value = firstPresent(record, keys);
  return typeof value === 'string' ? value : undefined;
};

/** A server customer record and its visitor as one list row; the service history starts empty. */
export function toDodavaviRow(item: unknown, nestedVisitor?: unknown): DodavaviRow {
  const record = asRecord(item);
  const visitor = nestedVisitor ?? record.visitor;
  const person = asRecord(visitor);
  const visit = visitSources(record, visitor);
  const contact = contactSources(record, visitor);
  const visitField = (...keys: string[]) => pickTextField(visit, keys);
  const channelText = visitField('channel') || untrimmedTextOf(record.channel);
  const sourceCode = visitField('source', 'sourceCode') || untrimmedTextOf(record.source).trim();
  const device = visitField('device');
  const userAgent = visitField('userAgent');
  const createdAt = timeText(record, ['createdAt', 'created_at']);
  const updatedAt = timeText(record, ['updatedAt', 'updated_at']);
  const lastContactAt = timeText(record, ['lastContactAt', 'last_contact_at']);
  const aggregate = countOf(record.conversationCount, record.conversation_count);
  const id = untrimmedTextOf(record.id);
  const row: DodavaviRow = {
    id,
    widgetStyleId: untrimmedTextOf(firstPresent(record, ['widgetStyleId', 'widget_style_id'])) || undefined,
    dodavaviId: untrimmedTextOf(firstPresent(record, ['dodavaviId', 'dodavavi_id'])) || id,
    visitorId: untrimmedTextOf(person.id || firstPresent(record, ['visitorId', 'visitor_id'])) || undefined,
    name: dodavaviDisplayName(record, visitor),
    avatarUrl: avatarOf(record, visitor),
    avatarChannel: channelText,
    phone: pickTextField(contact, ['phone', 'mobile', 'tel']),
    email: pickTextField(contact, ['email']),
    wechat: pickTextField(contact, ['wechat', 'weChat', 'wx']),
    company: firstVisibleText(record, ['company']) || firstVisibleText(person, ['company']),
    sourceCode,
    source: sourceCode ? formatSourceLabel(sourceCode) : undefined,
    platform: platformLabel({
      sourcePlatform: visitField('sourcePlatform', 'platformName'),
      platform: visitField('platform', 'clientPlatform'),
      channel: channelText,
      device,
      userAgent,
    }),
    searchKeyword: visitField('entryKeyword', 'searchKeyword', 'keyword', 'utmTerm', 'utm_term'),
    searchEngine: visitField('searchEngine', 'searchSource'),
    seoKeywords: seoKeywordsOf(record, visitor),
    pageTitle: visitField('pageTitle', 'title', 'documentTitle'),
    currentPage: visitField('currentPage', 'pageUrl', 'url'),
    tags: tagList(record.tags),
    remark: untrimmedTextOf(record.remark),
    createdAt,
    updatedAt,
    lastContactAt,
    lastContactTime: toMillis(lastContactAt ?? updatedAt ?? createdAt),
    agent: '未接待',
    channel: resolveChannel(channelText || visitField('source'), {
      source: visitField('source') || untrimmedTextOf(record.source),
      device: device || null,
      userAgent: userAgent || null,
      fallback: 'unknown',
    }),
    aggregateConversationCount: aggregate,
    conversationCount: aggregate,
    conversations: [],
  };
  const others = visitorStyleKey(record) === 'legacy' ? [] : [visitor];
  return applyVisitorIdentity(row, record, ...others);
}

/** The search-term column: engine and term, else the first two SEO keywords (shown paler). */
export function searchTermText(row: Pick<DodavaviRow, 'searchEngine' | 'searchKeyword' | 'seoKeywords'>): {
  text: string;
  fromKeywords: boolean;
} {
  const direct = [row.searchEngine, row.searchKeyword].filter(Boolean).join(' / ');
  if (direct) return { text: direct, fromKeywords: false };
  const keywords = row.seoKeywords.slice(0, 2).join('、');
  return keywords ? { text: keywords, fromKeywords: true } : { text: '', fromKeywords: false };
}
