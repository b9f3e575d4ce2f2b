// The page's origin is one the test server admits for the web client (the Vite dev server's).
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
import { utils, write } from '@e965/xlsx';
import { message, Modal } from 'antd';
import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClient } from '../../web/core/api/client';
import { saveSession } from '../../web/core/session/localSession';
import { renderInto, type Rendered } from '../../web/core/widgets/testing/renderInto';
import { QuickReplyPanel } from '../../web/core/quickReply';
import { saveSpreadsheet } from '../../web/desktop/saveSpreadsheet';
import type { Session } from '../../testserver/src/state';
import { useTestServer } from '../support/testServer';

const api = useTestServer();
const HEADER = ['分类名称', '分类类别', '标题', '内容', '排序'];

let view: Rendered;
const onReplySelect = vi.fn();
const body = () => document.body;
const text = () => body().textContent ?? '';

function buttonNamed(name: string, root: ParentNode = body()): HTMLElement {
  const found = [...root.querySelectorAll<HTMLElement>('button')].find(
    (button) => button.textContent?.replace(/\s/g, '') === name || button.title === name,
  );
  if (!found) throw new Error(`no button ${name}`);
  return found;
}
const click = (element: Element) => act(() => (element as HTMLElement).click());
// Generous: an import or export first loads the spreadsheet library, slow on a busy two-core machine.
const shown = (needle: string) => vi.waitFor(() => expect(text()).toContain(needle), { timeout: 10_000 });

function type(input: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value')!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
/** What the agent's typing or pasting leaves in the rich-text editor, announced by its input event. */
function writeRich(editable: HTMLElement, html: string) {
  act(() => {
    editable.innerHTML = html;
    editable.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
const categoryHeader = (name: string) =>
  vi.waitFor(() => {
    const header = [...body().querySelectorAll('.ant-collapse-header')].find((item) =>
      item.textContent?.includes(name),
    );
    expect(header).toBeDefined();
    return header!;
  });
/** The first element that the selector finds, once it exists. */
const found = (selector: string, root: ParentNode = body()) =>
  vi.waitFor(() => {
    const element = root.querySelector<HTMLElement>(selector);
    expect(element).not.toBeNull();
    return element!;
  });
const openModal = () => found('.ant-modal-wrap:not([style*="none"]) .ant-modal');
const row = (title: string) => found(`[role="button"][aria-label^="${title}"]`);
const toScope = async (label: string) =>
  click([...body().querySelectorAll('.ant-segmented-item')].find((item) => item.textContent === label)!);

function sheetFile(rows: unknown[][]): File {
  const workbook = utils.book_new();
  utils.book_append_sheet(workbook, utils.aoa_to_sheet(rows), 'S');
  return new File([write(workbook, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer], 'r.xlsx');
}
function chooseFile(file: File) {
  const input = body().querySelector<HTMLInputElement>('[data-testid="quick-reply-import"]')!;
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  act(() => {
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
}

beforeEach(async () => {
  const session = (await api.control('sessions', {
    method: 'POST',
    body: JSON.stringify({ agentId: 'a-1001' }),
  })) as Session;
  saveSession(session.token, { id: 'a-1001', merchantId: 'm-1001', name: '坐席', device: 'desktop', status: 'online' });
  view = renderInto(createElement(QuickReplyPanel, { saveSpreadsheet, onReplySelect }));
});

afterEach(() => {
  view.unmount();
  message.destroy();
  Modal.destroyAll();
  onReplySelect.mockReset();
});

const personalTitles = async () =>
  ((await ApiClient.listAssistResources({ scope: 'personal', pageSize: 200 })).data?.items ?? []).map((item) => [
    item.title,
    item.categoryName,
  ]);

describe('quick-reply panel against the test server', () => {
  it('reads the team library, hands a chosen resource on, and searches', async () => {
    await click(await categoryHeader('问候'));
    await click(await row('稍等'));
    expect(onReplySelect).toHaveBeenCalledWith(
      '<p>请稍等，我马上为您查询。</p>',
      expect.objectContaining({ id: 'q-8102' }),
    );
    expect(text()).toContain('团队资源由 SaaS 管理后台统一维护');
    expect(() => buttonNamed('导入')).toThrow();

    type(body().querySelector<HTMLInputElement>('input[placeholder="搜索快捷资源"]')!, '退货');
    await vi.waitFor(() => expect(body().querySelector('[aria-label="退货流程"]')).not.toBeNull());
    expect([...body().querySelectorAll('.ant-collapse-header')].map((item) => item.textContent)).toEqual([
      '售后(1)排序 2',
    ]);
  });

  it('creates, moves and deletes personal categories and resources', async () => {
    await toScope('个人');
    await categoryHeader('我的常用');
    await click(buttonNamed('新增分类'));
    let modal = await openModal();
    type(modal.querySelector('input')!, '  售前  ');
    await click(buttonNamed('保存', modal));
    await shown('分类已新增');
    await categoryHeader('售前');

    await click(buttonNamed('新增资源'));
    modal = await openModal();
    type(modal.querySelector<HTMLInputElement>('input[placeholder="例如：售前欢迎语"]')!, '报价');
    writeRich(modal.querySelector<HTMLElement>('[role="textbox"]')!, '<p>价格<b onclick="steal()">见附件</b></p>');
    await click(buttonNamed('保存', modal));
    await shown('快捷资源已新增');
    expect(await personalTitles()).toContainEqual(['报价', '售前']);
    const stored = (await ApiClient.listAssistResources({ scope: 'personal', pageSize: 200 })).data?.items;
    expect(stored?.find((item) => item.title === '报价')?.contentHtml).toBe('<p>价格<b>见附件</b></p>');

    // Moving to another category leaves the old group.
    await click(await categoryHeader('售前'));
    await click((await row('报价')).querySelector('button[title="编辑或移动"]')!);
    modal = await openModal();
    const clear = await found('.ant-select-clear', modal);
    act(() => {
      clear.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    await click(buttonNamed('保存', modal));
    await shown('快捷资源已更新');
    expect(await personalTitles()).toContainEqual(['报价', '未分类']);
    await vi.waitFor(() => expect(body().querySelector('[aria-label="报价"]')).toBeNull());

    await click((await categoryHeader('售前')).querySelector('button[title="删除分类"]')!);
    await click(buttonNamed('删除'));
    await shown('分类已删除');
    expect(
      (await ApiClient.listAssistResourceCategories({ scope: 'personal' })).data?.items.map((c) => c.name),
    ).toEqual(['我的常用']);
  });

  it('stops an import on a team row and reports skipped rows of a partial one', async () => {
    await toScope('个人');
    chooseFile(sheetFile([HEADER, ['售前', '公有', '欢迎', '您好', 1]]));
    await shown('第 2 行“分类类别”填写错误：客服端仅支持个人资源，请填写“个人”或留空');

    chooseFile(sheetFile([HEADER, ['售前', 'Personal', '欢迎', '您好', 1], ['售前', '', '', '缺标题', 2]]));
    await shown('导入完成，部分数据已跳过');
    expect(text()).toContain('新增 1 条，更新 0 条，跳过 1 条');
    expect(text()).toContain('第 3 行：[title] 标题不能为空');
    expect(await personalTitles()).toContainEqual(['欢迎', '售前']);
  });

  it('exports the personal library into a file that imports again', async () => {
    const saved: Blob[] = [];
    const createObjectURL = vi.fn((blob: Blob) => {
      saved.push(blob);
      return 'blob:quick-replies';
    });
    Object.assign(URL, { createObjectURL, revokeObjectURL: vi.fn() });
    await toScope('个人');
    await click(buttonNamed('导出'));
    await shown('已导出 1 条个人快捷资源');
    expect(createObjectURL).toHaveBeenCalledOnce();

    chooseFile(new File([saved[0]!], '个人快捷资源.xlsx'));
    await shown('新增 0 条，更新 1 条，跳过 0 条');
  });
});
