// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { backOfficeSignOnUrl, openBackOffice, type BackOfficeDeps } from './backOffice';

const TICKET = 'A'.repeat(20) + 'b'.repeat(10) + '0123456789_-z'; // 43 characters
const BASE = 'https://admin.velmora.test';

function fakeTab() {
  return { opener: {} as unknown, closed: false, close: vi.fn(), location: { replace: vi.fn() } };
}

function setup(overrides: Partial<BackOfficeDeps> = {}) {
  const state = { scope: 'm:a:fp', token: 't1', owner: true };
  const tab = fakeTab();
  const deps: BackOfficeDeps = {
    inBrowser: true,
    baseUrl: BASE,
    current: () => ({ ...state }),
    createTicket: vi.fn(async () => ({ ok: true, message: '', data: { loginTicket: TICKET } })),
    openBlank: vi.fn(() => tab as unknown as Window),
    openExternal: vi.fn(async () => undefined),
    warn: vi.fn(),
    fail: vi.fn(),
    ...overrides,
  };
  return { state, tab, deps, captured: { scope: state.scope, token: state.token } };
}

describe('backOfficeSignOnUrl', () => {
  it('carries the ticket in the fragment', () => {
    expect(TICKET).toHaveLength(43);
    expect(backOfficeSignOnUrl(BASE, TICKET)).toBe(`${BASE}/auth/sso#loginTicket=${TICKET}`);
  });

  it.each([
    ['42 characters', TICKET.slice(1)],
    ['44 characters', `${TICKET}x`],
    ['a "+"', `${TICKET.slice(1)}+`],
    ['a "/"', `${TICKET.slice(1)}/`],
    ['no text', 42],
  ])('refuses a ticket of %s', (_case, ticket) => {
    expect(() => backOfficeSignOnUrl(BASE, ticket)).toThrow('商户后台登录凭证无效，请重新打开');
  });

  it('never points a relative base at this origin', () => {
    expect(() => backOfficeSignOnUrl('', TICKET)).toThrow('链接地址无效，仅支持 http 或 https');
  });
});

describe('openBackOffice', () => {
  it('in a browser opens a blank tab at once, cuts its opener and points it at the sign-on page', async () => {
    const { tab, deps, captured } = setup();
    await openBackOffice(captured, deps);
    expect(deps.openBlank).toHaveBeenCalledOnce();
    expect(tab.opener).toBeNull();
    expect(tab.location.replace).toHaveBeenCalledWith(`${BASE}/auth/sso#loginTicket=${TICKET}`);
    expect(deps.fail).not.toHaveBeenCalled();
  });

  it('asks for nothing when the popup is refused', async () => {
    const { deps, captured } = setup({ openBlank: () => null });
    await openBackOffice(captured, deps);
    expect(deps.warn).toHaveBeenCalledWith('请允许弹出窗口后，再打开商户后台');
    expect(deps.createTicket).not.toHaveBeenCalled();
  });

  it('closes the tab silently when the agent signed out meanwhile', async () => {
    const { state, tab, deps, captured } = setup();
    deps.createTicket = async () => {
      state.token = '';
      state.scope = '';
      return { ok: true, message: '', data: { loginTicket: TICKET } };
    };
    await openBackOffice(captured, deps);
    expect(tab.close).toHaveBeenCalledOnce();
    expect(tab.location.replace).not.toHaveBeenCalled();
    expect(deps.fail).not.toHaveBeenCalled();
  });

  it('closes the tab and shows the text for a malformed ticket', async () => {
    const { tab, deps, captured } = setup({
      createTicket: async () => ({ ok: true, message: '', data: { loginTicket: 'short' } }),
    });
    await openBackOffice(captured, deps);
    expect(tab.close).toHaveBeenCalledOnce();
    expect(deps.fail).toHaveBeenCalledWith('商户后台登录凭证无效，请重新打开');
  });

  it('shows the request failure, or its fixed text', async () => {
    const { deps, captured } = setup({ createTicket: () => Promise.reject(new Error('')) });
    await openBackOffice(captured, deps);
    expect(deps.fail).toHaveBeenCalledWith('商户后台打开失败');
  });

  it('on the desktop opens through the shell with the still-wanted check', async () => {
    const { state, deps, captured } = setup({ inBrowser: false });
    await openBackOffice(captured, deps);
    expect(deps.openBlank).not.toHaveBeenCalled();
    const [url, stillWanted] = vi.mocked(deps.openExternal).mock.calls[0]!;
    expect(url).toBe(`${BASE}/auth/sso#loginTicket=${TICKET}`);
    expect(stillWanted()).toBe(true);
    state.owner = false;
    expect(stillWanted()).toBe(false);
  });
});
