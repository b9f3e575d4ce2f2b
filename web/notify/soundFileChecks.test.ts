// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isValidMp3, isValidWav, validateNoticeSoundFile } from './soundFileChecks';

const text = (value: string) => [...value].map((char) => char.charCodeAt(0));
const u32 = (value: number) => [value & 255, (value >> 8) & 255, (value >> 16) & 255, (value >>> 24) & 255];
const chunk = (id: string, size: number, body = size) => [...text(id), ...u32(size), ...new Array(body).fill(0)];
const wav = (...chunks: number[][]) => new Uint8Array([...text('RIFF'), 0, 0, 0, 0, ...text('WAVE'), ...chunks.flat()]);

describe('the WAV check', () => {
  it.each([
    ['fmt and data', wav(chunk('fmt ', 16), chunk('data', 4)), true],
    ['data before fmt', wav(chunk('data', 4), chunk('fmt ', 16)), true],
    ['44 bytes with an empty data chunk', wav(chunk('fmt ', 16), chunk('data', 0)), false],
    ['a fmt chunk of 14 bytes', wav(chunk('fmt ', 14), chunk('data', 8)), false],
    ['a data chunk running past the end', wav(chunk('fmt ', 16), chunk('data', 100, 4)), false],
    ['an odd chunk and its pad byte', wav(chunk('LIST', 3, 4), chunk('fmt ', 16), chunk('data', 2)), true],
    ['an odd chunk without its pad byte', wav(chunk('LIST', 3), chunk('fmt ', 16), chunk('data', 2)), false],
    [
      'no WAVE mark',
      new Uint8Array([...text('RIFF'), 0, 0, 0, 0, ...text('AVI '), ...chunk('fmt ', 16), ...chunk('data', 4)]),
      false,
    ],
  ])('%s', (_name, bytes, valid) => expect(isValidWav(bytes)).toBe(valid));
});

const at = (offset: number, header: number[], length = offset + 4) => {
  const bytes = new Uint8Array(length);
  bytes.set(header, offset);
  return bytes;
};
const id3 = (size: number[], flags = 0) => [...text('ID3'), 4, 0, flags, ...size];

describe('the MP3 check', () => {
  it.each([
    ['FF FB 90 00', at(0, [0xff, 0xfb, 0x90, 0]), true],
    ['bitrate index 15', at(0, [0xff, 0xfb, 0xf0, 0]), false],
    ['bitrate index 0', at(0, [0xff, 0xfb, 0x00, 0]), false],
    ['sample-rate index 3', at(0, [0xff, 0xfb, 0x9c, 0]), false],
    ['layer bits 00', at(0, [0xff, 0xf9, 0x90, 0]), false],
    ['version bits 01', at(0, [0xff, 0xeb, 0x90, 0]), false],
    ['a header at 4,092', at(4092, [0xff, 0xfb, 0x90, 0]), true],
    // The header must lie wholly in the first 4,096 bytes, as the shell reads it.
    ['a header at 4,093', at(4093, [0xff, 0xfb, 0x90, 0]), false],
    ['three bytes', new Uint8Array([0xff, 0xfb, 0x90]), false],
  ])('%s', (_name, bytes, valid) => expect(isValidMp3(bytes)).toBe(valid));

  it.each([
    ['counted from the audio start', [0, 0, 0, 20], 0, 30 + 4092, true],
    ['past the window after the tag', [0, 0, 0, 20], 0, 30 + 4093, false],
    ['moved 10 bytes by the footer flag', [0, 0, 0, 20], 0x10, 40 + 4092, true],
    ['a size byte with its top bit set', [0x80, 0, 0, 20], 0, 30, false],
  ])('with an ID3 tag: a header %s', (_name, size, flags, offset, valid) => {
    const bytes = at(offset, [0xff, 0xfb, 0x90, 0]);
    bytes.set(id3(size, flags), 0);
    expect(isValidMp3(bytes)).toBe(valid);
  });

  it('refuses a tag whose size reaches the end', () => {
    expect(isValidMp3(new Uint8Array([...id3([0, 0, 0, 10]), ...new Array(10).fill(0xff)]))).toBe(false);
  });
});

const file = (name: string, bytes: Uint8Array, size = bytes.length) => ({
  name,
  size,
  arrayBuffer: () => Promise.resolve(bytes.slice().buffer),
});
const goodWav = wav(chunk('fmt ', 16), chunk('data', 4));

describe('a picked sound file', () => {
  it.each([
    ['WAV in capitals', file('ding.WAV', goodWav), undefined],
    ['a name without a point', file('ding', goodWav), '仅支持 MP3 或 WAV 提示音文件'],
    ['ogg', file('ding.ogg', goodWav), '仅支持 MP3 或 WAV 提示音文件'],
    ['2,097,153 bytes', file('ding.wav', goodWav, 2_097_153), '提示音文件不能超过 2MB'],
    ['WAV content named mp3', file('ding.mp3', goodWav), '文件不是有效的 MP3 音频'],
    ['broken WAV', file('ding.wav', goodWav.slice(0, 40)), '文件不是有效的 WAV 音频'],
  ])('%s', async (_name, picked, error) => {
    const checked = validateNoticeSoundFile(picked);
    if (error) await expect(checked).rejects.toThrow(error);
    else await expect(checked).resolves.toEqual(goodWav);
  });
});
