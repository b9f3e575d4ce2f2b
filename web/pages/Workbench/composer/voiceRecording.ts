import { MAX_VOICE_BYTES } from './attachmentRules';

export const MAX_RECORDING_MS = 60_000;
export const AUTO_STOP_MS = 59_500;
export const MIN_RECORDING_MS = 1_000;
export const RECORDING_BITS_PER_SECOND = 64_000;
export const CHUNK_MS = 250;
export const TICK_MS = 100;

export const RECORDING_TYPES = ['audio/webm;codecs=opus', 'audio/mp4', 'audio/ogg;codecs=opus'] as const;

export function canRecord(): boolean {
  return (
    typeof navigator !== 'undefined' &&
    typeof navigator.mediaDevices?.getUserMedia === 'function' &&
    typeof MediaRecorder !== 'undefined' &&
    typeof MediaRecorder.isTypeSupported === 'function'
  );
}

export function voiceFileError(size: number, durationMs: number): string | undefined {
  if (size <= 0) return '未录到声音，请重新录音';
  if (size > MAX_VOICE_BYTES) return '语音不能超过 2MB';
  if (durationMs < MIN_RECORDING_MS) return '录音至少需要 1 秒';
  return undefined;
}

export function recordingExtension(type: string): string {
  if (type.startsWith('audio/mp4')) return 'm4a';
  if (type.startsWith('audio/ogg')) return 'ogg';
  return 'webm';
}

export function microphoneErrorText(error: unknown): string {
  const name =
    error instanceof Error || (typeof DOMException !== 'undefined' && error instanceof DOMException)
      ? (error as Error).name
      : '';
  if (name === 'NotAllowedError' || name === 'SecurityError')
    return '无法使用麦克风，请在浏览器或系统设置中允许麦克风访问后重试';
  if (name === 'NotFoundError') return '未找到麦克风，请连接麦克风后重试';
  if (name === 'NotReadableError') return '麦克风无法使用，请检查是否被其他应用占用';
  if (error instanceof Error && error.message) return error.message;
  return '录音失败，请重试';
}
