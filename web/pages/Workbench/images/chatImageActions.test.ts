import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { copyChatImage, saveChatImage } from './chatImageActions';

const shell = vi.hoisted(() => ({ desktop: false, invoke: vi.fn() }));
vi.mock('../../../desktop', () => ({
  get isDesktopShell() {
    return shell.desktop;
  },
}));
vi.mock('../../../desktop/nimbrel', () => ({ loadNimbrelApi: () => ({ invoke: shell.invoke }) }));
vi.mock('./convertImageToPng', () => ({
  convertImageToPng: (blob: Blob) => Promise.resolve(new Blob([blob], { type: 'image/png' })),
}));

const JPEG = new Uint8Array([255, 216, 255, 224, 0, 16]);

function serve(bytes: Uint8Array<ArrayBuffer>) {
  vi.stubGlobal('fetch', () => Promise.resolve(new Response(bytes)));
}

beforeEach(() => {
  shell.invoke.mockReset();
});

afterEach(() => {
  shell.desktop = false;
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
});

describe('on the desktop', () => {
  beforeEach(() => {
    shell.desktop = true;
    vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn/base/');
  });

  it.each([
    [' https://cdn.example.cn/a.png', ' https://cdn.example.cn/a.png'],
    ['//cdn.example.cn/a.png', 'https://cdn.example.cn/a.png'],
    ['blob:nimbrel://localhost/1', 'blob:nimbrel://localhost/1'],
  ])('copies %s as %s through the shell', async (url, sent) => {
    shell.invoke.mockResolvedValue(null);
    await copyChatImage(url);
    expect(shell.invoke).toHaveBeenCalledWith('copy_image_to_clipboard', { url: sent });
  });

  it('passes the shell text on', async () => {
    shell.invoke.mockRejectedValue('仅支持安全的网络图片');
    await expect(copyChatImage('blob:nimbrel://localhost/1')).rejects.toThrow('仅支持安全的网络图片');
  });

  it.each([
    [null, false, 1],
    ['/home/agent/a.png', true, 2],
  ])('saves through the dialog (chosen %s)', async (chosen, expected, calls) => {
    shell.invoke.mockImplementation((command: string) =>
      Promise.resolve(command === 'plugin:dialog|save' ? chosen : null),
    );
    await expect(saveChatImage('//cdn.example.cn/x/a.jpg?s=1', '')).resolves.toBe(expected);
    expect(shell.invoke).toHaveBeenNthCalledWith(1, 'plugin:dialog|save', {
      options: {
        title: '图片另存为',
        defaultPath: 'a.jpg',
        filters: [{ name: '图片', extensions: ['gif', 'jpeg', 'jpg', 'png', 'webp'] }],
      },
    });
    expect(shell.invoke).toHaveBeenCalledTimes(calls);
    if (calls === 2) {
      expect(shell.invoke).toHaveBeenLastCalledWith('save_image_to_path', {
        url: 'https://cdn.example.cn/x/a.jpg?s=1',
        path: '/home/agent/a.png',
      });
    }
  });
});

describe('copy in a browser', () => {
  function stubClipboard(write: (items: ClipboardItem[]) => Promise<void>) {
    vi.stubGlobal('isSecureContext', true);
    vi.stubGlobal(
      'ClipboardItem',
      class {
        constructor(readonly items: Record<string, Promise<Blob>>) {}
      },
    );
    vi.stubGlobal('navigator', { clipboard: { write } });
  }

  it('writes one PNG item whose data follows the fetch', async () => {
    serve(JPEG);
    const write = vi.fn(async (items: ClipboardItem[]) => {
      const item = items[0] as unknown as { items: Record<string, Promise<Blob>> };
      expect((await item.items['image/png'])?.type).toBe('image/png');
    });
    stubClipboard(write);
    await copyChatImage('https://cdn.example.cn/a.jpg');
    expect(write).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a failed fetch wins over the write', true, new Error('denied'), '图片读取失败（HTTP 404）'],
    [
      'refused permission',
      false,
      new DOMException('no', 'NotAllowedError'),
      '浏览器未允许复制图片，请允许剪贴板权限并保持页面在前台后重试',
    ],
    ['another write error', false, new Error('busy'), 'busy'],
  ])('%s', async (_name, fetchFails, writeError, expected) => {
    if (fetchFails) vi.stubGlobal('fetch', () => Promise.resolve(new Response('x', { status: 404 })));
    else serve(JPEG);
    stubClipboard(() => Promise.reject(writeError));
    await expect(copyChatImage('https://cdn.example.cn/a.jpg')).rejects.toThrow(expected);
  });

  it.each([
    [{ isSecureContext: false }, '复制图片需要通过 HTTPS 或 localhost 打开网页'],
    [{ isSecureContext: true, navigator: {} }, '当前浏览器不支持复制图片，请使用新版 Chrome、Edge 或 Safari'],
  ])('refuses without the means (%j)', async (globals, expected) => {
    for (const [name, value] of Object.entries(globals)) vi.stubGlobal(name, value);
    await expect(copyChatImage('https://cdn.example.cn/a.jpg')).rejects.toThrow(expected);
  });
});

describe('save in a browser', () => {
  it.each([
    ['photo.png', '图片实际格式为 JPG，请重新另存为并使用 .jpg 后缀', 0],
    ['photo.JPEG', true, 1],
  ])('checks the chosen name %s against the content', async (name, expected, writes) => {
    serve(JPEG);
    const writable = { write: vi.fn(() => Promise.resolve()), close: vi.fn(() => Promise.resolve()), abort: vi.fn() };
    const picker = vi.fn(() => Promise.resolve({ name, createWritable: () => Promise.resolve(writable) }));
    vi.stubGlobal('showSaveFilePicker', picker);
    const outcome = await saveChatImage('https://cdn.example.cn/a.jpg', '').catch((error: Error) => error.message);
    expect(outcome).toBe(expected);
    expect(writable.write).toHaveBeenCalledTimes(writes);
    expect(picker).toHaveBeenCalledWith(expect.objectContaining({ suggestedName: 'a.jpg' }));
  });

  it('answers false when the picker is cancelled', async () => {
    vi.stubGlobal('showSaveFilePicker', () => Promise.reject(new DOMException('cancelled', 'AbortError')));
    await expect(saveChatImage('https://cdn.example.cn/a.jpg', '')).resolves.toBe(false);
  });

  it('refuses a data address before any dialog', async () => {
    const picker = vi.fn();
    vi.stubGlobal('showSaveFilePicker', picker);
    await expect(saveChatImage('data:image/png;base64,AAAA', '')).rejects.toThrow('图片地址不受支持');
    expect(picker).not.toHaveBeenCalled();
  });

  it('downloads under the real extension without a picker', async () => {
    serve(JPEG);
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:x', revokeObjectURL: vi.fn() }));
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this.download);
    });
    await expect(saveChatImage('https://cdn.example.cn/a.png', '')).resolves.toBe('download');
    expect(clicked).toEqual(['a.jpg']);
    expect(document.querySelector('a[download]')).toBeNull();
  });
});
