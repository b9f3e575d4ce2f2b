import type * as Antd from 'antd';
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NETWORK_FAILURE_MESSAGE } from '../failureMessage';
import { renderInto, type Rendered } from '../testing/renderInto';
import { RichTextEditor } from './RichTextEditor';

const { toastError } = vi.hoisted(() => ({ toastError: vi.fn() }));
vi.mock('antd', async (original) => {
  const antd = await original<typeof Antd>();
  return { ...antd, App: Object.assign(antd.App, { useApp: () => ({ message: { error: toastError } }) }) };
});

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  vi.clearAllMocks();
});

async function pickPicture(onImageUpload: (file: File) => Promise<string>, file: File): Promise<void> {
  rendered = renderInto(<RichTextEditor onImageUpload={onImageUpload} />);
  const input = rendered.container.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  await act(async () => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
    await Promise.resolve();
  });
}

describe('rich text editor pictures', () => {
  it.each([
    ['a request that never reached the server', new TypeError('Failed to fetch'), NETWORK_FAILURE_MESSAGE],
    ['a refusal with its own text', new Error('图片过大'), '图片过大'],
    ['a failure without a text', new Error(''), '图片上传失败'],
  ])('tell the agent in Chinese of %s', async (_case, failure, shown) => {
    await pickPicture(() => Promise.reject(failure), new File(['x'], 'a.png', { type: 'image/png' }));
    await vi.waitFor(() => expect(toastError).toHaveBeenCalledWith(shown), { timeout: 5_000 });
  });

  it('refuses a file that is no picture before uploading it', async () => {
    const upload = vi.fn(() => Promise.resolve('https://a.cn/x.png'));
    await pickPicture(upload, new File(['x'], 'a.txt', { type: 'text/plain' }));
    expect(toastError).toHaveBeenCalledWith('只能上传图片文件');
    expect(upload).not.toHaveBeenCalled();
  });
});
