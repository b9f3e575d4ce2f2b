import { resolveMediaUrl } from '../../../core/api/mediaUrl';
import { fileSizeText } from '../../../core/text/fileSize';
import type { ChatAttachment } from './messageTypes';
import { firstPresent, firstText, isRecord, read, type AnyRecord } from '../../../core/records/readers';
import { kindOf } from './conversationText';

const IMAGE_EXTENSIONS = ['.png', '.jpg', '.jpeg', '.webp', '.gif', '.bmp', '.svg'];
const NAMED_IN_CONTENT = /^(?:附件|发送了文件|发送了图片|发送了视频)[：:]\s*(.+)$/;

/** The type a file name suggests. */
function typeByName(name: string): ChatAttachment['type'] {
  const lower = name.toLowerCase();
  if (IMAGE_EXTENSIONS.some((extension) => lower.endsWith(extension))) return 'image';
  return lower.endsWith('.mp4') ? 'video' : 'file';
}

function attachmentType(record: AnyRecord, name: string): ChatAttachment['type'] {
  const mime = firstText(record, ['mimeType', 'fileMimeType', 'file_mime_type']).toLowerCase();
  if (mime.startsWith('image/')) return 'image';
  if (mime.startsWith('video/')) return 'video';
  for (const key of ['mediaType', 'type', 'messageType']) {
    const kind = kindOf(record[key]);
    if (kind === 'image' || kind === 'video' || kind === 'voice') return kind;
  }
  return typeByName(name);
}

/** Relative addresses are the server's: they resolve against the API base; only http(s) is kept. */
function attachmentUrl(record: AnyRecord): string | undefined {
  const url = firstText(record, [
    'url',
    'publicUrl',
    'public_url',
    'fileUrl',
    'file_url',
    'downloadUrl',
    'download_url',
  ]);
  return resolveMediaUrl(url);
}

const sizeText = (record: AnyRecord) =>
  fileSizeText(firstPresent(record, ['size', 'sizeBytes', 'size_bytes', 'fileSize', 'file_size']));

function fromRecord(record: AnyRecord): ChatAttachment {
  const name = firstText(record, ['name', 'originalName', 'original_name', 'fileName', 'file_name']) || '附件';
  const attachment: ChatAttachment = { name, size: sizeText(record), type: attachmentType(record, name) };
  const id = firstText(record, ['id']);
  const url = attachmentUrl(record);
  const mimeType = firstText(record, ['mimeType', 'mime_type', 'fileMimeType', 'file_mime_type']);
  const extension = firstText(record, ['extension', 'fileExtension', 'file_extension']);
  if (id) attachment.id = id;
  if (url) attachment.url = url;
  if (mimeType) attachment.mimeType = mimeType;
  if (extension) attachment.extension = extension;
  return attachment;
}

/** The message's attachment: the first of `attachments`, else `attachment`, else one named in the text. */
export function readAttachment(message: unknown, content: string, kind: string): ChatAttachment | undefined {
  const list = read(message, 'attachments');
  const record = [Array.isArray(list) ? (list[0] as unknown) : undefined, read(message, 'attachment')].find(isRecord);
  let attachment: ChatAttachment | undefined;
  if (record) {
    attachment = fromRecord(record);
  } else {
    const named = NAMED_IN_CONTENT.exec(content);
    const name = named?.[1]?.trim();
    if (name) attachment = { name, size: '', type: typeByName(name) };
  }
  if (attachment && kind === 'voice') attachment.type = 'voice';
  return attachment;
}
