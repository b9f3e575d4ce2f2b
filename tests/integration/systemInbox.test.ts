// The page's origin is one the test server admits for the web client (the Vite dev server's).
// @vitest-environment-options {"url": "http://127.0.0.1:5173/"}
import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { saveSession } from '../../web/core/session/localSession';
import { renderInto, type Rendered } from '../../web/core/widgets/testing/renderInto';
import { useSystemMessages } from '../../web/pages/Workbench/inbox/useSystemMessages';
import type { RequestRecord, Session } from '../../testserver/src/state';
import { useTestServer } from '../support/testServer';

const api = useTestServer();
const post = (path: string, body: unknown) => api.control(path, { method: 'POST', body: JSON.stringify(body) });
const HIDDEN_KEY = 'ondaro:system-inbox-hidden:m-1001:a-1001';

type Inbox = ReturnType<typeof useSystemMessages>;
let inbox: Inbox;
let selected = false;
let view: Rendered | undefined;

function Harness() {
  inbox = useSystemMessages(HIDDEN_KEY, () => selected);
  return null;
}
const mount = () => {
  view?.unmount();
  view = renderInto(createElement(Harness));
};
const listCalls = async () =>
  ((await api.control('requests')) as RequestRecord[]).filter(
    (request) => request.path === '/api/ondaro/system-messages',
  ).length;
const unreadOnServer = async () =>
  (
    (await (await fetch(`${api.url}/api/ondaro/system-messages`, { headers: auth() })).json()) as {
      data: { unreadCount: number };
    }
  ).data.unreadCount;
let token = '';
const auth = () => ({ Authorization: `Bearer ${token}` });

beforeEach(async () => {
  token = ((await post('sessions', { agentId: 'a-1001' })) as Session).token;
  saveSession(token, { id: 'a-1001', merchantId: 'm-1001', name: '坐席', device: 'desktop', status: 'online' });
  selected = false;
});

afterEach(() => {
  view?.unmount();
  view = undefined;
});

describe('system inbox', () => {
  it('stays hidden across a reload until a new message arrives on page 1', async () => {
    mount();
    await vi.waitFor(() => expect(inbox.messages).toHaveLength(3));
    act(() => inbox.hide());
    expect(JSON.parse(localStorage.getItem(HIDDEN_KEY)!)).toHaveLength(3);

    mount();
    await vi.waitFor(() => expect(inbox.messages).toHaveLength(3));
    expect(inbox.hidden).toBe(true);

    await post('system-messages', { title: '新公告', content: '<p>今晚升级</p>' });
    await act(() => inbox.load({ page: 1, silent: true, force: true }));
    expect(inbox.hidden).toBe(false);
    expect(localStorage.getItem(HIDDEN_KEY)).toBeNull();
  });

  it('marks the page read while the inbox is open, and repeats a silent load only when forced', async () => {
    mount();
    await vi.waitFor(() => expect(inbox.messages).toHaveLength(3));
    expect(await unreadOnServer()).toBe(2);
    await api.control('requests', { method: 'DELETE' });

    await act(() => inbox.load({ silent: true }));
    expect(await listCalls()).toBe(0);
    await act(() => inbox.load({ silent: true, force: true }));
    expect(await listCalls()).toBe(1);

    selected = true;
    await act(() => inbox.load({ page: 1 }));
    await vi.waitFor(async () => expect(await unreadOnServer()).toBe(0));
    await vi.waitFor(() => expect(inbox.messages.every((message) => message.status === 'read')).toBe(true));
  });
});
