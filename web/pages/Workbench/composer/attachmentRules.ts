import { formatFileSize } from '../../../core/text/fileSize';
import type { ReplyPolicy } from '../replyGates/replyGate';
import type { ComposerAsset, LocalAssetKind } from './draftTypes';

export const MAX_VOICE_BYTES = 2 * 1024 * 1024;
export const MAX_NATIVE_MEDIA_BYTES = 10 * 1024 * 1024;

const AUDIO_EXTENSIONS = new Set(['mp3', 'wav', 'm4a', 'aac', 'amr', 'ogg', 'webm']);
const UNTYPED = new Set(['', 'application/octet-stream', 'application/ogg']);

const extensionOf = (name: string) => {
  const dot = name.lastIndexOf('.');
  return dot >= 0 ? name.slice(dot + 1).toLowerCase() : '';
};

export function isAudioFile(file: { name: string; type: string }): boolean {
  const type = file.type.toLowerCase();
  if (type.startsWith('audio/')) return true;
  return UNTYPED.has(type) && AUDIO_EXTENSIONS.has(extensionOf(file.name));
}

export type AttachmentCheck =
  { ok: true; kind: LocalAssetKind } | { ok: false; level: 'warning' | 'error'; message: string };

const refuse = (message: string, level: 'warning' | 'error' = 'error'): AttachmentCheck => ({
  ok: false,
  level,
  message,
});

/** The channel's rules for a picked, pasted, dropped or recorded file. */
export function checkAttachment(kind: LocalAssetKind, file: File, policy: ReplyPolicy): AttachmentCheck {
  const native = policy === 'wecom_policy';
  const chosen: LocalAssetKind = native && kind === 'file' && isAudioFile(file) ? 'voice' : kind;
  const type = file.type.toLowerCase();
  const extension = extensionOf(file.name);
  if (chosen === 'voice') {
    if (!native) return refuse('当前渠道暂不支持发送语音', 'warning');
    if (file.size <= 0) return refuse('未录到声音，请重新录音');
    if (file.size > MAX_VOICE_BYTES) return refuse('语音不能超过 2MB');
  }
  if (chosen === 'image' && native) {
    if (type !== 'image/jpeg' && type !== 'image/png' && !['jpg', 'jpeg', 'png'].includes(extension)) {
      return refuse('微信客服图片仅支持 JPG、PNG 格式');
    }
    if (file.size > MAX_NATIVE_MEDIA_BYTES) return refuse('微信客服图片不能超过 10MB');
  }
  if (chosen === 'video') {
    if (type !== 'video/mp4' && extension !== 'mp4') return refuse('视频仅支持 MP4 格式');
    if (file.size > MAX_NATIVE_MEDIA_BYTES) return refuse('MP4 视频不能超过 10MB');
  }
  return { ok: true, kind: chosen };
}

const DEFAULT_NAMES: Partial<Record<LocalAssetKind, string>> = { image: '截图.png', video: '视频.mp4' };

export const pendingAssetId = (prefix: string, now: number) =>
  `${prefix}${now}-${Math.random().toString(36).slice(2, 10)}`;

/** A local file as a draft asset; images, videos and recordings get an object URL to preview. */
export function localAsset(kind: LocalAssetKind, file: File, now = Date.now()): ComposerAsset {
  const asset: ComposerAsset = {
    id: pendingAssetId('pending-', now),
    source: 'local',
    kind,
    file,
    name: file.name || DEFAULT_NAMES[kind] || '附件',
    size: formatFileSize(file.size),
  };
  if (kind !== 'file') asset.url = URL.createObjectURL(file);
  return asset;
}
