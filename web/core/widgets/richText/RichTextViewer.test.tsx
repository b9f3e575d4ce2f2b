import { act } from 'react';
import type * as Antd from 'antd';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../testing/renderInto';
import { RichTextViewer, viewerHtml } from './RichTextViewer';

const { openExternal, toastError } = vi.hoisted(() => ({ openExternal: vi.fn(), toastError: vi.fn() }));
vi.mock('../../text/openExternal', () => ({ openExternal }));
vi.mock('antd', async (original) => ({
  ...(await original<typeof Antd>()),
  message: { error: toastError },
}));

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  vi.clearAllMocks();
});

describe('rich text viewer', () => {
  it.each([
    ['', undefined, '<p><span class="copyableText">暂无内容</span></p>'],
    ['<p> </p><script></script>', '无', '<p><span class="copyableText">无</span></p>'],
    [
      '<p onclick="x()">你好<b>呀</b></p>',
      undefined,
      '<p><span class="copyableText">你好</span><b><span class="copyableText">呀</span></b></p>',
    ],
  ])('shows %j as copyable, sanitised HTML', (value, emptyText, html) => {
    expect(viewerHtml(value, { emptyText })).toBe(html);
  });

  it('keeps welcome formatting only when asked, and marks default-coloured text for agent bubbles', () => {
    const styled = '<p style="text-align: center; color: #000000">欢迎</p>';
    expect(viewerHtml(styled)).not.toContain('style=');
    const welcome = viewerHtml(styled, { welcomeFormatting: true, adaptDefaultTextColor: true });
    expect(welcome).toContain('text-align: center');
    expect(welcome).toContain('data-welcome-default-color');
  });

  it.each([
    ['https://example.com/a', 'https://example.com/a', undefined],
    ['javascript:alert(1)', undefined, '该链接地址无效，已阻止打开'],
  ])('opens a click on %s outside the program, or blocks it', (href, opened, toast) => {
    openExternal.mockResolvedValue(undefined);
    rendered = renderInto(<RichTextViewer value={`<p><a href="${href}">链接</a></p>`} />);
    const anchor = rendered.container.querySelector('a');
    // The sanitiser drops unsafe addresses; an anchor without one is no link at all.
    anchor?.setAttribute('href', href);
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    act(() => void anchor?.querySelector('span')?.dispatchEvent(click));
    expect(click.defaultPrevented).toBe(true);
    expect(openExternal.mock.calls[0]?.[0]).toBe(opened);
    expect(toastError.mock.calls[0]?.[0]).toBe(toast);
  });
});
