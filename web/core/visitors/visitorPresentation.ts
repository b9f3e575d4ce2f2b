import { resolveChannel, type ResolveChannelOptions } from '../identity/channelRules';
import { isRecord, textOf, type AnyRecord } from '../records/readers';
import { fieldTableOf, keyNumber, tableValue, type FieldTable } from '../records/fieldTables';
import { isLaterTime } from '../text/exactTime';
import { readWebAddress, type WebAddress } from './webAddress';

export type PresentationDevice = 'mobile' | 'desktop';
export type PresentationSource = 'baidu' | 'search360' | 'bing';

/**
 * How a visitor came and on what. A field that is absent is undetermined; null means known to
 * be none of the kinds (a tablet or robot; another traffic source).
 */
export interface VisitorPresentation {
  device?: PresentationDevice | null;
  sourceChannel?: PresentationSource | null;
  updatedAt?: string;
}

/** The search engines' own web domains, each also with its subdomains. */
export const SearchEngineDomains: Readonly<Record<PresentationSource, readonly string[]>> = {
  baidu: ['baidu.com'],
  search360: ['so.com', 'haosou.com', '360.cn'],
  bing: ['bing.com'],
};

const CLICK_ID_PARAMETERS: ReadonlyMap<string, PresentationSource> = new Map([
  ['bd_vid', 'baidu'],
  ['qhclickid', 'search360'],
  ['msclkid', 'bing'],
]);

/** A field of the presentation rules: read in camelCase, else in snake_case. */
interface FieldName {
  camel: string;
  snake: string;
  camelNumber: number;
  snakeNumber: number;
}

function fieldName(camel: string): FieldName {
  const snake = camel.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);
  return { camel, snake, camelNumber: keyNumber(camel), snakeNumber: keyNumber(snake) };
}
const fieldNames = (...camels: string[]) => camels.map(fieldName);

/** `undefined` only when neither form is there. */
function field(record: unknown, name: FieldName): unknown {
  if (!isRecord(record)) return undefined;
  return fieldIn(record, fieldTableOf(record), name);
}

/** `field` with the record's table already looked up, for the readers that try many names. */
function fieldIn(record: AnyRecord, table: FieldTable | undefined, name: FieldName): unknown {
  const value = tableValue(table, record, name.camel, name.camelNumber);
  return value === undefined && name.snake !== name.camel
    ? tableValue(table, record, name.snake, name.snakeNumber)
    : value;
}

/** A path whose every step reads camelCase, else snake_case. */
function fieldPath(record: unknown, path: readonly FieldName[]): unknown {
  let value: unknown = record;
  for (const step of path) value = field(value, step);
  return value;
}

const VISITOR = fieldName('visitor');
const PAYLOAD = fieldName('payload');
const METADATA = fieldName('metadata');
const VISIT = fieldName('visit');
const PAGE_CONTEXT = fieldName('pageContext');
const PRESENTATION = fieldName('visitorPresentation');

/**
 * The objects the presentation is read from, in order: the presentation, the page contexts,
 * the visits, the visitors, the record, its payload. The few nested objects that lead to them
 * are looked up once for all.
 */
function sourcesOf(record: AnyRecord): AnyRecord[] {
  const visitor = field(record, VISITOR);
  const payload = field(record, PAYLOAD);
  const payloadVisitor = field(payload, VISITOR);
  const candidates = [
    field(record, PRESENTATION),
    field(visitor, PAGE_CONTEXT),
    field(record, PAGE_CONTEXT),
    field(payloadVisitor, PAGE_CONTEXT),
    field(payload, PAGE_CONTEXT),
    field(field(visitor, METADATA), VISIT),
    field(field(record, METADATA), VISIT),
    field(visitor, VISIT),
    field(record, VISIT),
    visitor,
    payloadVisitor,
    record,
    payload,
  ];
  const sources: AnyRecord[] = [];
  for (const source of candidates) if (isRecord(source)) sources.push(source);
  return sources;
}

function firstFieldText(sources: readonly AnyRecord[], names: readonly FieldName[]): string {
  for (const source of sources) {
    const table = fieldTableOf(source);
    for (const name of names) {
      const text = textOf(fieldIn(source, table, name));
      if (text) return text;
    }
  }
  return '';
}

const ROBOT = /bot\b|spider|crawler|headless|slurp|facebookexternalhit/i;
const TABLET_AGENT = /iPad|Tablet|PlayBook|Silk|Android(?!.*Mobile)/i;
const MOBILE_AGENT = /iPhone|iPod|Android.*Mobile|Mobile|Windows Phone/i;
const DESKTOP_AGENT = /Windows NT|Macintosh|X11|CrOS|Linux (?:x86_64|i[3-6]86)/i;
const TABLET_WORDS = new Set(['tablet', 'pad', 'ipad', '平板']);
const MOBILE_WORDS = new Set(['mobile', 'phone', 'iphone', 'android', 'h5', 'wap', '手机']);
const DESKTOP_WORDS = new Set(['desktop', 'pc', 'computer', '电脑']);
const MOBILE_CHANNELS = new Set(['h5', 'mobile', 'mobile_web', 'h5_web', 'wap']);
const DESKTOP_CHANNELS = new Set(['pc', 'desktop', 'pc_web', 'pc-web', 'pcweb']);

const DEVICE_FIELDS = fieldNames('device', 'deviceType', 'visitorDevice');
const USER_AGENT_FIELDS = fieldNames('userAgent', 'visitorUserAgent');
const CHANNEL_FIELDS = fieldNames('channel');

type AgentKind = 'other' | PresentationDevice | '';

/**
 * What a user agent tells: a robot or tablet ('other'), else mobile, else desktop, else nothing.
 * The same few agents come with every record, so the answers are kept (emptied when many).
 */
const agentKinds = new Map<string, AgentKind>();

function agentKindOnce(userAgent: string): AgentKind {
  if (ROBOT.test(userAgent) || TABLET_AGENT.test(userAgent)) return 'other';
  if (MOBILE_AGENT.test(userAgent)) return 'mobile';
  return DESKTOP_AGENT.test(userAgent) ? 'desktop' : '';
}

function agentKind(userAgent: string): AgentKind {
  // None of the patterns matches the empty text.
  if (!userAgent) return '';
  let kind = agentKinds.get(userAgent);
  if (kind === undefined) {
    if (agentKinds.size >= 500) agentKinds.clear();
    kind = agentKindOnce(userAgent);
    agentKinds.set(userAgent, kind);
  }
  return kind;
}

function deriveDevice(sources: readonly AnyRecord[]): PresentationDevice | null | undefined {
  let deviceText = '';
  search: for (const source of sources) {
    const table = fieldTableOf(source);
    for (const name of DEVICE_FIELDS) {
      const value = fieldIn(source, table, name);
      if (value === null) return null;
      const text = textOf(value).toLowerCase();
      if (text) {
        deviceText = text;
        break search;
      }
    }
  }
  const agent = agentKind(firstFieldText(sources, USER_AGENT_FIELDS));
  if (agent === 'other') return null;
  if (deviceText) {
    // A device in words decides: mobile or desktop as the words (or a mobile agent) say, else none.
    if (TABLET_WORDS.has(deviceText)) return null;
    const mobile = MOBILE_WORDS.has(deviceText);
    if (!mobile && !DESKTOP_WORDS.has(deviceText)) return null;
    return mobile || agent === 'mobile' ? 'mobile' : 'desktop';
  }
  if (agent) return agent;
  const channel = firstFieldText(sources, CHANNEL_FIELDS).toLowerCase();
  if (MOBILE_CHANNELS.has(channel)) return 'mobile';
  if (DESKTOP_CHANNELS.has(channel)) return 'desktop';
  return undefined;
}

const NEUTRAL_CHANNELS = new Set(['unknown', 'web', 'h5', 'fixed_link']);
const AS_NAMED: ResolveChannelOptions = { fallback: 'unknown', widgetUsesDevice: false };

function judgeSourceTextOnce(text: string): PresentationSource | null | undefined {
  const channel = resolveChannel(text, AS_NAMED);
  if (channel === 'baidu' || channel === 'search360' || channel === 'bing') return channel;
  return NEUTRAL_CHANNELS.has(channel) ? undefined : null;
}

/** Every record names its channel, one of a few: the verdicts are kept (emptied when many). */
const sourceVerdicts = new Map<string, PresentationSource | null | undefined>();

/** A named source: a search engine of ours, null for any other known source, else undecided. */
function judgeSourceText(value: unknown): PresentationSource | null | undefined {
  const text = textOf(value);
  if (!text) return undefined;
  if (sourceVerdicts.has(text)) return sourceVerdicts.get(text);
  if (sourceVerdicts.size >= 500) sourceVerdicts.clear();
  const verdict = judgeSourceTextOnce(text);
  sourceVerdicts.set(text, verdict);
  return verdict;
}

const SOURCE_CHANNEL = fieldName('sourceChannel');
const NAMED_SOURCE_FIELDS = [
  SOURCE_CHANNEL,
  ...fieldNames('sourcePlatformCode', 'promotionSourceCode', 'sourcePlatform'),
];
const ORIGIN_FIELDS = fieldNames('source', 'searchEngine', 'searchSource', 'channel');
const PAGE_FIELDS = fieldNames('currentPage', 'url', 'pageUrl', 'visitorCurrentPage');
const REFERRER_FIELDS = fieldNames('referrer', 'referer');

function judgeSourceFields(
  sources: readonly AnyRecord[],
  names: readonly FieldName[],
): PresentationSource | null | undefined {
  for (const source of sources) {
    const table = fieldTableOf(source);
    for (const name of names) {
      const value = fieldIn(source, table, name);
      if (name === SOURCE_CHANNEL && value === null) return null;
      const judged = judgeSourceText(value);
      if (judged !== undefined) return judged;
    }
  }
  return undefined;
}

/**
 * Only an address that names a click id or an engine's domain can decide, so others are not
 * parsed; escapes and non-ASCII text (which the URL parser may map to those names) are.
 */
const MAY_DECIDE = new RegExp(
  [...CLICK_ID_PARAMETERS.keys(), ...Object.values(SearchEngineDomains).flat()]
    .map((word) => word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'))
    .concat('%', '[^\\u0000-\\u007f]')
    .join('|'),
  'i',
);

function parseWebAddress(text: string): WebAddress | undefined {
  return text && MAY_DECIDE.test(text) ? readWebAddress(text) : undefined;
}

type ClickIdVerdict = { decided: true; channel: PresentationSource | undefined } | { decided: false };

/** Exactly one click id decides; an ambiguous or blank one ends the search undecided. */
function judgeClickIds(address: WebAddress): ClickIdVerdict {
  let channel: PresentationSource | undefined;
  let found = 0;
  let blank = false;
  for (const [name, value] of address.parameters) {
    const named = CLICK_ID_PARAMETERS.get(name.toLowerCase());
    if (!named) continue;
    found += 1;
    channel = named;
    blank = !value.trim();
  }
  if (found === 0) return { decided: false };
  return { decided: true, channel: found > 1 || blank ? undefined : channel };
}

function engineOfHost(address: WebAddress): PresentationSource | undefined {
  const host = address.host.toLowerCase().replace(/\.$/, '');
  for (const [engine, domains] of Object.entries(SearchEngineDomains) as [PresentationSource, readonly string[]][]) {
    if (domains.some((domain) => host === domain || host.endsWith(`.${domain}`))) return engine;
  }
  return undefined;
}

function deriveSourceChannel(sources: readonly AnyRecord[]): PresentationSource | null | undefined {
  const named = judgeSourceFields(sources, NAMED_SOURCE_FIELDS);
  if (named !== undefined) return named;
  const page = parseWebAddress(firstFieldText(sources, PAGE_FIELDS));
  const referrer = parseWebAddress(firstFieldText(sources, REFERRER_FIELDS));
  // Most visits name no address that could decide.
  if (page || referrer) {
    const addresses = [page, referrer].filter((address): address is WebAddress => address !== undefined);
    for (const address of addresses) {
      const verdict = judgeClickIds(address);
      if (verdict.decided) return verdict.channel;
    }
    for (const address of addresses) {
      const engine = engineOfHost(address);
      if (engine) return engine;
    }
  }
  return judgeSourceFields(sources, ORIGIN_FIELDS);
}

const CONVERSATION_FIELDS = fieldNames('lastMessage', 'lastMessageAt', 'startedAt', 'assignedAgentId');
const CONVERSATION_STATUSES = new Set(['active', 'queue', 'closed']);
const looksLikeConversation = (record: AnyRecord) =>
  CONVERSATION_STATUSES.has(textOf(record.status).toLowerCase()) ||
  CONVERSATION_FIELDS.some((name) => field(record, name) !== undefined);

const TIME_HOLDERS = [
  fieldNames('visitorPresentation'),
  fieldNames('visitor', 'pageContext'),
  fieldNames('pageContext'),
  fieldNames('payload', 'pageContext'),
  fieldNames('visitor'),
];
const UPDATED_AT = fieldName('updatedAt');
const OWN_TIME_FIELDS = fieldNames('visitorUpdatedAt', 'pageContextUpdatedAt');

function presentationTime(record: AnyRecord): string {
  for (const path of TIME_HOLDERS) {
    const text = textOf(field(fieldPath(record, path), UPDATED_AT));
    if (text) return text;
  }
  const own = firstFieldText([record], OWN_TIME_FIELDS);
  if (own) return own;
  return looksLikeConversation(record) ? '' : textOf(field(record, UPDATED_AT));
}

function presentationOf(record: AnyRecord): VisitorPresentation | undefined {
  const sources = sourcesOf(record);
  const device = deriveDevice(sources);
  const sourceChannel = deriveSourceChannel(sources);
  if (device === undefined && sourceChannel === undefined) return undefined;
  const presentation: VisitorPresentation = {};
  if (device !== undefined) presentation.device = device;
  if (sourceChannel !== undefined) presentation.sourceChannel = sourceChannel;
  const updatedAt = presentationTime(record);
  if (updatedAt) presentation.updatedAt = updatedAt;
  return presentation;
}

const determinesNothing = (value: VisitorPresentation) =>
  value.device === undefined && value.sourceChannel === undefined;

/** The incoming presentation unless the current one is strictly newer; each field falls back. */
export function mergeVisitorPresentation(
  current: VisitorPresentation | undefined,
  incoming: VisitorPresentation | undefined,
): VisitorPresentation | undefined {
  if (!incoming || determinesNothing(incoming)) return current;
  if (!current) return incoming;
  if (isLaterTime(current.updatedAt, incoming.updatedAt)) return current;
  const merged: VisitorPresentation = {};
  const device = incoming.device !== undefined ? incoming.device : current.device;
  const sourceChannel = incoming.sourceChannel !== undefined ? incoming.sourceChannel : current.sourceChannel;
  const updatedAt = incoming.updatedAt || current.updatedAt;
  if (device !== undefined) merged.device = device;
  if (sourceChannel !== undefined) merged.sourceChannel = sourceChannel;
  if (updatedAt) merged.updatedAt = updatedAt;
  return merged;
}

/** The presentation of the records together; on equal or missing times the earlier records win. */
export function deriveVisitorPresentation(...records: unknown[]): VisitorPresentation | undefined {
  let running: VisitorPresentation | undefined;
  for (let index = records.length - 1; index >= 0; index -= 1) {
    const record = records[index];
    if (isRecord(record)) running = mergeVisitorPresentation(running, presentationOf(record));
  }
  return running;
}

export interface ChannelWithPresentation {
  channel?: string;
  visitorPresentation?: VisitorPresentation;
}

/** A web entry shows the search engine the visitor came from. */
export function effectiveVisitorChannel({ channel, visitorPresentation }: ChannelWithPresentation): string | undefined {
  const source = visitorPresentation?.sourceChannel;
  if ((channel === 'web' || channel === 'h5' || channel === 'fixed_link') && source) return source;
  return channel;
}

/** The channel a customer profile shows, helped by its conversation when it is the same visitor's. */
export function profileChannel(
  profile: (ChannelWithPresentation & { visitorId?: string }) | undefined,
  conversation?: ChannelWithPresentation & { visitorId?: string },
): string | undefined {
  const counts = Boolean(profile?.visitorId) && conversation?.visitorId === profile?.visitorId;
  const channel = (counts ? conversation?.channel : undefined) || profile?.channel;
  if (!channel) return undefined;
  const visitorPresentation = counts
    ? mergeVisitorPresentation(conversation?.visitorPresentation, profile?.visitorPresentation)
    : profile?.visitorPresentation;
  return effectiveVisitorChannel({ channel, visitorPresentation });
}
