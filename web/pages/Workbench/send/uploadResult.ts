import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { formatFileSize } from '../../../core/text/fileSize';
import { firstPresent, firstText, isRecord } from '../../../core/records/readers';
import type { EchoAttachment } from './localEcho';
import { NotSubmittedError, UPLOAD_ID_MISSING_TEXT } from './sendErrors';

export interface UploadedAttachment {
  attachment: EchoAttachment;
  /** The uploaded record as it goes to the send. */
  file: Record<string, unknown> & { id: string; name: string; mediaType: string };
}

function mediaTypeOf(record: Record<string, unknown>, local: EchoAttachment): EchoAttachment['type'] {
  const kind = firstText(record, ['mediaType', 'type']).toLowerCase();
  if (kind === 'audio' || kind === 'voice') return 'voice';
  if (kind === 'image' || kind === 'video' || kind === 'file') return kind;
  return local.type;
}

/** The attachment the server made of an upload; its local file stays for a later retry. */
export function uploadResultToAttachment(answer: unknown, local: EchoAttachment): UploadedAttachment {
  const record = isRecord(answer) && isRecord(answer.data) ? answer.data : isRecord(answer) ? answer : {};
  const id = firstText(record, ['id', 'fileId', 'file_id']);
  if (!id) throw new NotSubmittedError(UPLOAD_ID_MISSING_TEXT);
  const url = resolveAssetUrl(firstText(record, ['publicUrl', 'url', 'fileUrl', 'file_url'])) || local.url;
  const name = firstText(record, ['name', 'originalName', 'fileName']) || local.name;
  const bytes = firstPresent(record, ['sizeBytes', 'size']);
  const size = typeof bytes === 'number' && Number.isFinite(bytes) ? formatFileSize(bytes) : local.size;
  const type = mediaTypeOf(record, local);
  const attachment: EchoAttachment = { ...local, id, url, name, size, type };
  return { attachment, file: { ...record, id, name, size, mediaType: type, url, publicUrl: url } };
}
