import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../testing/renderInto';
import { CreateTicketModal } from './CreateTicketModal';

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  document.body.innerHTML = '';
});

function show(content: string, onContentChange = vi.fn()) {
  rendered = renderInto(
    <CreateTicketModal
      open
      title="创建工单"
      ticketTitle="张三 的会话跟进"
      content={content}
      contentPlaceholder="填写工单内容，支持加粗、列表和链接"
      onTitleChange={vi.fn()}
      onContentChange={onContentChange}
      onOk={vi.fn()}
      onCancel={vi.fn()}
    />,
  );
  return document.querySelector<HTMLElement>('[role="textbox"][aria-label="工单内容"]');
}

describe('CreateTicketModal', () => {
  it('edits the content as rich text, with the formatting its placeholder promises', () => {
    const editor = show('<p>客户最后消息：<strong>退款</strong></p>');
    expect(editor?.isContentEditable || editor?.getAttribute('contenteditable') === 'true').toBe(true);
    expect(editor?.querySelector('strong')?.textContent).toBe('退款');
    expect(editor?.dataset.placeholder).toBe('填写工单内容，支持加粗、列表和链接');
    const toolbar = Array.from(document.querySelectorAll('button'), (button) => button.getAttribute('aria-label'));
    expect(toolbar).toEqual(expect.arrayContaining(['加粗', '无序列表', '有序列表']));
  });

  it('hands out the edited HTML, cleaned', () => {
    const onContentChange = vi.fn();
    const editor = show('<p>报价单</p>', onContentChange);
    act(() => {
      editor!.innerHTML = '<p onclick="x()">报价单</p><ul><li>五十台</li></ul>';
      editor!.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(onContentChange).toHaveBeenLastCalledWith('<p>报价单</p><ul><li>五十台</li></ul>');
  });
});
