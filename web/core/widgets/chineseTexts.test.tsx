import { ConfigProvider, Drawer, Modal, Pagination } from 'antd';
import { act, type ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { CHINESE_TEXTS } from './chineseTexts';
import { renderInto, type Rendered } from './testing/renderInto';

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  document.body.innerHTML = '';
});

const closeButtons = () =>
  Array.from(
    document.querySelectorAll<HTMLButtonElement>('.ant-modal-close, .ant-drawer-close'),
    (button) => button.getAttribute('aria-label') ?? button.querySelector('[aria-label]')?.getAttribute('aria-label'),
  );

const inProvider = (node: ReactNode) => <ConfigProvider {...CHINESE_TEXTS}>{node}</ConfigProvider>;

describe("antd's texts in Chinese", () => {
  it.each<[string, ReactNode, (string | null | undefined)[]]>([
    ['a dialog', <Modal key="m" open title="转接会话" />, ['关闭']],
    ['a dialog closable while not saving', <Modal key="m" open closable title="修改用户名称" />, ['关闭']],
    ['a dialog without a close button', <Modal key="m" open closable={false} title="确认" />, []],
    ['a drawer', <Drawer key="d" open title="聊天记录" />, ['关闭']],
  ])('names the close button of %s in Chinese', (_case, node, names) => {
    rendered = renderInto(inProvider(node));
    expect(closeButtons()).toEqual(names);
  });

  it('a confirmation dialog keeps no close button', async () => {
    let open: (() => void) | undefined;
    function Confirming() {
      const [modal, holder] = Modal.useModal();
      open = () => void modal.confirm({ title: '确认退出登录？' });
      return holder;
    }
    rendered = renderInto(inProvider(<Confirming />));
    await act(async () => open?.());
    expect(document.querySelector('.ant-modal-confirm')).not.toBeNull();
    expect(closeButtons()).toEqual([]);
  });

  it("writes the widgets' own words in Chinese", () => {
    rendered = renderInto(inProvider(<Pagination total={100} showSizeChanger />));
    expect(rendered.container.textContent).toContain('条/页');
  });
});
