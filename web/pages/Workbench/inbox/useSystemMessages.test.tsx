import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import { useSystemMessages } from './useSystemMessages';

const calls = vi.hoisted(() => ({
  token: '',
  listSystemMessages: vi.fn(() => Promise.resolve({ ok: true, message: '', data: { items: [], hasMore: false } })),
}));

vi.mock('../../../core/api/client', () => ({
  ApiClient: { listSystemMessages: calls.listSystemMessages, markSystemMessagesRead: vi.fn() },
}));
vi.mock('../../../core/session/localSession', () => ({ getAuthToken: () => calls.token }));

let inbox: ReturnType<typeof useSystemMessages>;
let rendered: Rendered | undefined;

function Probe() {
  inbox = useSystemMessages('', () => false);
  return null;
}

afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  calls.listSystemMessages.mockClear();
});

describe('system messages', () => {
  it('asks nothing without a token (a 401 ended the session), and asks again once signed in', async () => {
    rendered = renderInto(<Probe />);
    await act(() => inbox.load({ silent: true, force: true }));
    await act(() => inbox.load({ page: 1 }));
    expect(calls.listSystemMessages).not.toHaveBeenCalled();
    calls.token = 'token-1';
    await act(() => inbox.load({ silent: true, force: true }));
    expect(calls.listSystemMessages).toHaveBeenCalledTimes(1);
  });
});
