import { afterEach, describe, expect, it, vi } from 'vitest';
import { checkChatImageUrl, fetchChatImage, sniffImageType } from './chatImageFetch';

const PNG = [137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13];
const JPEG = [255, 216, 255, 224];
const WEBP = [...'RIFF']
  .map((c) => c.charCodeAt(0))
  .concat(
    [0, 0, 0, 0],
    [...'WEBP'].map((c) => c.charCodeAt(0)),
  );
const BMP = [66, 77, 58, 0, 0, 0];

function bodyOf(chunks: (number[] | Uint8Array)[]): ReadableStream<Uint8Array> {
  return new ReadableStream({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(new Uint8Array(chunk));
      controller.close();
    },
  });
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('checkChatImageUrl', () => {
  it.each([
    ['https://cdn.example.cn/a.png', 'https://cdn.example.cn/a.png'],
    ['/files/a.png', `${window.location.origin}/files/a.png`],
    [`blob:${window.location.origin}/1234`, `blob:${window.location.origin}/1234`],
  ])('%s passes as %s', (url, expected) => {
    expect(checkChatImageUrl(url)).toBe(expected);
  });

  it.each([
    'data:image/png;base64,AAAA',
    'blob:https://other.example.cn/1',
    'https://user@cdn.example.cn/a.png',
    'https://:pw@cdn.example.cn/a.png',
    'ftp://cdn.example.cn/a.png',
  ])('%s is refused', (url) => {
    expect(() => checkChatImageUrl(url)).toThrow('图片地址不受支持');
  });
});

describe('sniffImageType', () => {
  it.each([
    [PNG, 'image/png'],
    [JPEG, 'image/jpeg'],
    [[...'GIF89a'].map((c) => c.charCodeAt(0)), 'image/gif'],
    [WEBP, 'image/webp'],
    [BMP, undefined],
    [[], undefined],
  ])('%j → %s', (bytes, expected) => {
    expect(sniffImageType(new Uint8Array(bytes))).toBe(expected);
  });
});

describe('fetchChatImage', () => {
  const big = 20 * 1024 * 1024;
  it.each([
    ['a PNG in two chunks', () => new Response(bodyOf([PNG.slice(0, 3), PNG.slice(3)])), 'image/png'],
    ['not ok', () => new Response('gone', { status: 404 }), '图片读取失败（HTTP 404）'],
    [
      'declared too large',
      () => new Response(bodyOf([PNG]), { headers: { 'Content-Length': String(big + 1) } }),
      '图片超过 20MB，无法复制或保存',
    ],
    ['sent too large', () => new Response(bodyOf([PNG, new Uint8Array(big)])), '图片超过 20MB，无法复制或保存'],
    ['a BMP', () => new Response(bodyOf([BMP])), '图片格式不受支持或文件已失效，请使用 PNG、JPEG、GIF 或 WebP 图片'],
    ['no body', () => new Response(null), '当前浏览器无法读取图片数据'],
  ])('%s', async (_name, response, expected) => {
    const fetchMock = vi.fn(() => Promise.resolve(response()));
    vi.stubGlobal('fetch', fetchMock);
    const outcome = await fetchChatImage('https://cdn.example.cn/a.png').then(
      (blob) => blob.type,
      (error: Error) => error.message,
    );
    expect(outcome).toBe(expected);
    expect(fetchMock).toHaveBeenCalledWith(
      'https://cdn.example.cn/a.png',
      expect.objectContaining({
        mode: 'cors',
        credentials: 'same-origin',
        cache: 'no-store',
        referrerPolicy: 'no-referrer',
      }),
    );
  });

  it.each([
    [new DOMException('aborted', 'AbortError'), '图片读取超时，请稍后重试'],
    [new TypeError('Failed to fetch'), '图片读取失败，请检查网络或图片服务器的跨域访问设置'],
  ])('maps %s', async (failure, expected) => {
    vi.stubGlobal('fetch', () => Promise.reject(failure));
    await expect(fetchChatImage('https://cdn.example.cn/a.png')).rejects.toThrow(expected);
  });

  it('aborts the request once 15 s have passed', async () => {
    vi.useFakeTimers();
    try {
      vi.stubGlobal(
        'fetch',
        (_url: string, init: RequestInit) =>
          new Promise((_resolve, reject) => {
            init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
          }),
      );
      const outcome = fetchChatImage('https://cdn.example.cn/a.png').catch((error: Error) => error.message);
      await vi.advanceTimersByTimeAsync(15_000);
      expect(await outcome).toBe('图片读取超时，请稍后重试');
    } finally {
      vi.useRealTimers();
    }
  });
});
