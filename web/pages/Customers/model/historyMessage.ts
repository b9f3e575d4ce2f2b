import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { resolveMediaUrl } from '../../../core/api/mediaUrl';
import type { VisitorIdentity } from '../../../core/identity/visitorIdentity';
import {
  asRecord,
  firstPresent,
  firstVisibleText,
  isRecord,
  type AnyRecord,
  textOf,
} from '../../../core/records/readers';
import { contentPlainText, messageContentSource } from '../../../core/records/messageContent';
import {
  AGENT_SHOWN_KINDS,
  messageSenderType,
  messageSentAt,
  RATING_INVITE_CONTENT,
} from '../../../core/records/messageRecords';
import { fileSizeText } from '../../../core/text/fileSize';
import { containsRichTags, sanitizeRichHtml } from '../../../core/text/richText';
import { formatTimeHm } from '../../../core/text/time';
import type { HistoryMessage } from '../../../core/widgets/chatHistory/historyTypes';

/** A message of the chat history as the drawer shows it. */
export interface CustomerHistoryMessage extends HistoryMessage, Partial<VisitorIdentity> {
  senderType?: string;
  visitorName?: string;
}

type Attachment = NonNullable<HistoryMessage['attachment']> & { type: 'image' | 'video' | 'voice' | 'file' };

const KIND_LABELS: Readonly<Record<string, string>> = {
  image: '[图片]',
  voice: '[语音]',
  video: '[视频]',
  file: '[文件]',
};
const TYPES = new Set(['text', 'image', 'voice', 'video', 'file', 'system', 'rating_invite']);
const IMAGE_NAME = /\.(?:png|jpe?g|webp|gif|bmp|svg)$/i;
const NAMED_IN_CONTENT = /^(?:附件|发送了文件|发送了图片|发送了视频)[：:]\s*(.+)$/;

const kindOf = (value: unknown) => {
  const kind = textOf(value).toLowerCase();
  return kind === 'audio' ? 'voice' : kind;
};

function kindByName(name: string): Attachment['type'] {
  if (IMAGE_NAME.test(name)) return 'image';
  return /\.mp4$/i.test(name) ? 'video' : 'file';
}

function attachmentKind(record: AnyRecord, name: string): Attachment['type'] {
  const mime = firstVisibleText(record, ['mimeType', 'mime_type', 'fileMimeType']).toLowerCase();
  if (mime.startsWith('image/')) return 'image';
  if (mime.startsWith('video/')) return 'video';
  if (mime.startsWith('audio/')) return 'voice';
  for (const key of ['mediaType', 'type']) {
    const kind = kindOf(record[key]);
    if (kind === 'image' || kind === 'video' || kind === 'voice') return kind;
  }
  return kindByName(name);
}

function readAttachment(record: AnyRecord, plain: string): Attachment | undefined {
  const list = record.attachments;
  const file = [Array.isArray(list) ? (list[0] as unknown) : undefined, record.attachment].find(isRecord);
  if (file) {
    const name = firstVisibleText(file, ['name', 'originalName', 'fileName', 'file_name']) || '附件';
    return {
      name,
      size: fileSizeText(firstPresent(file, ['size', 'sizeBytes', 'fileSize'])),
      url: resolveMediaUrl(firstVisibleText(file, ['url', 'publicUrl', 'fileUrl', 'downloadUrl'])),
      type: attachmentKind(file, name),
    };
  }
  const name = NAMED_IN_CONTENT.exec(plain)?.[1]?.trim();
  return name ? { name, size: '', type: kindByName(name) } : undefined;
}

function senderOf(record: AnyRecord, senderType: string, kind: string): HistoryMessage['from'] {
  if (senderType === 'visitor') return 'visitor';
  if (senderType !== 'system' && kind !== 'system') return 'agent';
  const spoken = AGENT_SHOWN_KINDS.has(textOf(record.messageKind ?? record.kind ?? record.messageType).toLowerCase());
  const named = Boolean(firstVisibleText(record, ['senderId', 'senderName', 'senderAvatarUrl']));
  return spoken && named ? 'agent' : 'system';
}

/** The drawer's form of one server message; who sent it comes from the fields the caller filled. */
export function readHistoryMessage(raw: unknown): CustomerHistoryMessage {
  const record = asRecord(raw);
  const senderType = messageSenderType(record);
  const kind = kindOf(firstPresent(record, ['messageType', 'message_type', 'type']));
  const content = messageContentSource(record);
  const plain = contentPlainText(content);
  const from = senderOf(record, senderType, kind);
  const attachment = readAttachment(record, plain);
  let type = kind === 'rating_invite' ? 'rating_invite' : from === 'system' ? 'system' : kind;
  if (type !== 'rating_invite' && type !== 'system' && kind !== 'voice' && attachment) type = attachment.type;
  if (!TYPES.has(type)) type = 'text';
  if (type === 'voice' && attachment) attachment.type = 'voice';
  const sentAt = messageSentAt(record);
  const timestamp = typeof sentAt === 'string' ? sentAt : undefined;
  return {
    id: textOf(record.id) || undefined,
    conversationId: textOf(record.conversationId) || undefined,
    senderType: senderType || undefined,
    from,
    type,
    content: plain || (type === 'rating_invite' ? RATING_INVITE_CONTENT : (KIND_LABELS[type] ?? '')),
    // Typed text is shown as typed; only rich text is read as markup.
    contentHtml: content.rich && containsRichTags(content.source) ? sanitizeRichHtml(content.source) : undefined,
    time: formatTimeHm(timestamp) || '刚刚',
    timestamp,
    senderName: textOf(record.senderName) || undefined,
    senderAvatarUrl: resolveAssetUrl(textOf(record.senderAvatarUrl)) || undefined,
    attachment,
  };
}
