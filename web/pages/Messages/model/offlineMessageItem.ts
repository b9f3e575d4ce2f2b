import type { OfflineMessage } from '../../../core/api/client/offlineMessages';
import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { resolveChannel } from '../../../core/identity/channelRules';
import { resolveVisitorDisplayName } from '../../../core/identity/visitorNames';
import { applyVisitorIdentity } from '../../../core/identity/visitorIdentity';
import { asRecord, isRecord, type AnyRecord, firstText, textOf } from '../../../core/records/readers';
import type { ChannelId } from '../../../core/tables/channels';
import type { OfflineMessageStatus } from '../../../core/tables/statusTables';
import { formatRelativeDay } from '../../../core/text/time';

export interface OfflineMessageItem {
  id: string;
  widgetStyleId?: string;
  visitor: string;
  contact: string;
  content: string;
  avatarUrl?: string;
  time: string;
  status: OfflineMessageStatus;
  channel: ChannelId;
  avatarChannel?: string;
  /** The agent who handles the message; none while nobody does. */
  ownerId?: string;
  replyContent?: string;
}

/** The widget's form: a JSON text for some records, an object for others. */
export function readFormValues(value: unknown): AnyRecord {
  if (isRecord(value)) return value;
  if (typeof value !== 'string') return {};
  try {
    const parsed: unknown = JSON.parse(value);
    return isRecord(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

function statusOf(value: unknown): OfflineMessageStatus {
  const status = textOf(value);
  if (status === 'replied') return 'replied';
  return status === 'read' || status === 'assigned' ? 'read' : 'unread';
}

const CONTACT_KEYS = ['phone', 'email', 'wechat'];
const RECORD_AVATAR_KEYS = ['visitorAvatarUrl', 'visitor_avatar_url', 'visitor.avatarUrl', 'visitor.avatar_url'];
const FORM_AVATAR_KEYS = ['avatarUrl', 'avatar_url', 'visitor.avatarUrl', 'visitor.avatar_url'];
const IDENTIFIER_KEYS = ['dodavaviId', 'dodavavi_id', 'visitorId', 'id'];

function visitorNameOf(record: AnyRecord, form: AnyRecord): string {
  const name = firstText(record, ['visitorName', 'visitor_name']) || firstText(form, ['name']) || record.name;
  const named = { ...record, name, payload: { ...asRecord(record.payload), ...form } };
  return resolveVisitorDisplayName(named, undefined, { identifiers: IDENTIFIER_KEYS.map((key) => record[key]) });
}

export function toOfflineMessageItem(record: OfflineMessage): OfflineMessageItem {
  const form = readFormValues(record.formValues);
  const rawChannel = firstText(record, ['channel']) || firstText(form, ['channel', 'pageContext.channel']);
  const channelText = rawChannel || firstText(form, ['pageContext.browserName', 'pageContext.browser']) || undefined;
  const item: OfflineMessageItem = {
    id: textOf(record.id),
    widgetStyleId: firstText(record, ['widgetStyleId', 'widget_style_id']) || undefined,
    visitor: visitorNameOf(record, form),
    contact: firstText(record, CONTACT_KEYS) || firstText(form, CONTACT_KEYS) || '—',
    content: textOf(record.content) || '暂无留言内容',
    avatarUrl: resolveAssetUrl(firstText(record, RECORD_AVATAR_KEYS) || firstText(form, FORM_AVATAR_KEYS)),
    time: formatRelativeDay(textOf(record.createdAt) || undefined, '—'),
    status: statusOf(record.status),
    channel: resolveChannel(channelText, { fallback: 'web' }),
    avatarChannel: rawChannel || undefined,
    ownerId: firstText(record, ['handledByAgentId', 'handled_by_agent_id']) || undefined,
    replyContent: firstText(record, ['replyContent', 'reply_content']) || undefined,
  };
  // The visitor's display identity (name and avatar) wins wherever a visitor is shown.
  const shown = applyVisitorIdentity({ visitor: item.visitor, visitorAvatarUrl: item.avatarUrl }, record);
  return { ...shown, ...item, visitor: shown.visitor, avatarUrl: shown.visitorAvatarUrl || item.avatarUrl };
}
