/**
 * The picture formats the web client uploads (its pickers offer JPG, PNG, GIF and WebP), told by
 * the file's first bytes as the platform's storage does: a claimed "image/…" type proves nothing.
 */
const SIGNATURES: readonly { type: string; at: number; bytes: readonly number[] }[] = [
  { type: 'image/jpeg', at: 0, bytes: [0xff, 0xd8, 0xff] },
  { type: 'image/png', at: 0, bytes: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a] },
  { type: 'image/gif', at: 0, bytes: [...Buffer.from('GIF87a')] },
  { type: 'image/gif', at: 0, bytes: [...Buffer.from('GIF89a')] },
  { type: 'image/webp', at: 8, bytes: [...Buffer.from('WEBP')] },
];

const RIFF = Buffer.from('RIFF');

/** The image type the bytes really are, or undefined when they are none of the accepted formats. */
export function imageTypeOf(bytes: Buffer): string | undefined {
  return SIGNATURES.find(({ type, at, bytes: signature }) => {
    if (type === 'image/webp' && !bytes.subarray(0, 4).equals(RIFF)) return false;
    return bytes.length >= at + signature.length && signature.every((byte, index) => bytes[at + index] === byte);
  })?.type;
}
