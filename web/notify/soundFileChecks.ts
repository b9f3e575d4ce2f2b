/** The largest custom sound the shell stores. */
export const MAX_NOTICE_SOUND_BYTES = 2 * 1024 * 1024;
const MP3_SEARCH_BYTES = 4096;

const byteAt = (bytes: Uint8Array, at: number) => bytes[at] ?? 0;

const ascii = (bytes: Uint8Array, at: number, text: string) =>
  [...text].every((char, index) => bytes[at + index] === char.charCodeAt(0));

/** RIFF/WAVE with a "fmt " chunk of at least 16 bytes and a non-empty "data" chunk. */
export function isValidWav(bytes: Uint8Array): boolean {
  const n = bytes.length;
  if (n < 44 || !ascii(bytes, 0, 'RIFF') || !ascii(bytes, 8, 'WAVE')) return false;
  let format = false;
  let data = false;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let offset = 12;
  while (offset + 8 <= n) {
    const size = view.getUint32(offset + 4, true);
    const end = offset + 8 + size;
    if (end > n) return false;
    if (ascii(bytes, offset, 'fmt ') && size >= 16) format = true;
    if (ascii(bytes, offset, 'data') && size > 0) data = true;
    if (format && data) return true;
    offset = size % 2 === 1 ? end + 1 : end;
  }
  return false;
}

function isFrameHeader(b0: number, b1: number, b2: number): boolean {
  return (
    b0 === 0xff &&
    b1 >= 0xe0 &&
    ((b1 >> 3) & 3) !== 1 &&
    ((b1 >> 1) & 3) !== 0 &&
    b2 >> 4 !== 0 &&
    b2 >> 4 !== 15 &&
    ((b2 >> 2) & 3) !== 3
  );
}

/**
 * An MPEG audio frame header within the first 4,096 bytes after an ID3v2 tag. The header must lie
 * wholly inside that window, as the shell checks it, so that the page never accepts a file that
 * the shell refuses.
 */
export function isValidMp3(bytes: Uint8Array): boolean {
  const n = bytes.length;
  if (n < 4) return false;
  let start = 0;
  if (n >= 10 && ascii(bytes, 0, 'ID3')) {
    const size = [...bytes.subarray(6, 10)];
    if (size.some((byte) => byte >= 0x80)) return false;
    start = 10 + size.reduce((total, byte) => (total << 7) | byte, 0);
    if (byteAt(bytes, 5) & 0x10) start += 10;
    if (start >= n) return false;
  }
  const end = Math.min(start + MP3_SEARCH_BYTES, n);
  for (let i = start; i + 4 <= end; i += 1) {
    if (isFrameHeader(byteAt(bytes, i), byteAt(bytes, i + 1), byteAt(bytes, i + 2))) return true;
  }
  return false;
}

export interface PickedFile {
  name: string;
  size: number;
  type?: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/** A picked sound file's bytes, when its size, extension and content pass. */
export async function validateNoticeSoundFile(file: PickedFile): Promise<Uint8Array> {
  if (file.size > MAX_NOTICE_SOUND_BYTES) throw new Error('提示音文件不能超过 2MB');
  const extension = file.name.slice(file.name.lastIndexOf('.') + 1).toLowerCase();
  if (extension !== 'mp3' && extension !== 'wav') throw new Error('仅支持 MP3 或 WAV 提示音文件');
  const bytes = new Uint8Array(await file.arrayBuffer());
  const valid = extension === 'mp3' ? isValidMp3(bytes) : isValidWav(bytes);
  if (!valid) throw new Error(`文件不是有效的 ${extension.toUpperCase()} 音频`);
  return bytes;
}
