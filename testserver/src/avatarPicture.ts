import { deflateSync } from 'node:zlib';

/**
 * Avatar pictures drawn here rather than shipped: a head and shoulders in white on a coloured
 * tile, one colour per avatar number. PNG, 96 × 96, RGBA.
 */
const SIZE = 96;
const SAMPLES = 4; // per axis, for smooth edges

const PALETTES: Record<AvatarKind, readonly [number, number, number][]> = {
  agent: [
    [22, 119, 255],
    [19, 194, 194],
    [82, 196, 26],
    [114, 46, 209],
    [47, 84, 235],
  ],
  visitor: [
    [250, 140, 22],
    [245, 34, 45],
    [235, 47, 150],
    [250, 173, 20],
    [160, 217, 17],
  ],
};

export type AvatarKind = 'agent' | 'visitor';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let crc = 0xffffffff;
  for (const byte of bytes) crc = (CRC_TABLE[(crc ^ byte) & 0xff] as number) ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** Whether the point (x, y) of the tile (1 × 1) lies on the white figure. */
function insideFigure(x: number, y: number): boolean {
  const head = (x - 0.5) ** 2 + (y - 0.4) ** 2 <= 0.19 ** 2;
  const shoulders = ((x - 0.5) / 0.34) ** 2 + ((y - 1.02) / 0.36) ** 2 <= 1;
  return head || shoulders;
}

function figureCoverage(px: number, py: number): number {
  let covered = 0;
  for (let sy = 0; sy < SAMPLES; sy += 1) {
    for (let sx = 0; sx < SAMPLES; sx += 1) {
      if (insideFigure((px + (sx + 0.5) / SAMPLES) / SIZE, (py + (sy + 0.5) / SAMPLES) / SIZE)) covered += 1;
    }
  }
  return covered / SAMPLES ** 2;
}

function encodePng(kind: AvatarKind, number: number): Buffer {
  const palette = PALETTES[kind];
  const [r, g, b] = palette[(number - 1) % palette.length] as [number, number, number];
  const rows = Buffer.alloc((SIZE * 4 + 1) * SIZE);
  for (let y = 0; y < SIZE; y += 1) {
    const row = y * (SIZE * 4 + 1); // each row starts with filter type 0
    for (let x = 0; x < SIZE; x += 1) {
      const white = figureCoverage(x, y) * 0.92;
      const at = row + 1 + x * 4;
      rows[at] = Math.round(r + (255 - r) * white);
      rows[at + 1] = Math.round(g + (255 - g) * white);
      rows[at + 2] = Math.round(b + (255 - b) * white);
      rows[at + 3] = 255;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(SIZE, 0);
  header.writeUInt32BE(SIZE, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter set, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const drawn = new Map<string, Buffer>();

/** The PNG of avatar `number` (from 1) of a kind; drawn once, then kept. */
export function avatarPicture(kind: AvatarKind, number: number): Buffer {
  const key = `${kind}-${number}`;
  let picture = drawn.get(key);
  if (!picture) {
    picture = encodePng(kind, number);
    drawn.set(key, picture);
  }
  return picture;
}
