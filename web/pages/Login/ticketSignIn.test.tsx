import { act, StrictMode } from 'react';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AgentProfile } from '../../core/api/agentProfile';
import { renderInto, type Rendered } from '../../core/widgets/testing/renderInto';
import { readLoginTicket, removeSsoEntryFromAddress, withoutTicket } from './model/loginTicket';
import { resendCountdown } from './useLoginFlow';
import { useTicketSignIn } from './useTicketSignIn';

const TICKET = 'T'.repeat(43);

describe('readLoginTicket', () => {
  it.each([
    [`?loginTicket=%20${TICKET}%20`, TICKET],
    ['?loginTicket=%20%20', ''],
    ['?other=1', ''],
  ])('%s gives %j', (search, ticket) => {
    expect(readLoginTicket(search)).toBe(ticket);
  });
});

describe('removeSsoEntryFromAddress', () => {
  it('keeps the path, the other parameters and the hash', () => {
    window.history.replaceState({ kept: 1 }, '', '/app/?_ssoEntry=admin&lang=zh#/login');
    removeSsoEntryFromAddress();
    expect(window.location.pathname + window.location.search + window.location.hash).toBe('/app/?lang=zh#/login');
    expect(window.history.state).toEqual({ kept: 1 });
  });
});

describe('withoutTicket', () => {
  it('never repeats the ticket', () => {
    expect(withoutTicket(`凭证 ${TICKET} 无效`, TICKET)).toBe('凭证  无效');
  });
});

describe('resendCountdown', () => {
  it.each<[unknown, number]>([
    [undefined, 60],
    [0, 60],
    [1, 1],
    [45, 45],
    [-3, 1],
    ['30', 60],
  ])('%j gives %i', (seconds, countdown) => {
    expect(resendCountdown(seconds)).toBe(countdown);
  });
});

describe('useTicketSignIn', () => {
  let rendered: Rendered | undefined;
  afterEach(() => rendered?.unmount());

  function Probe({
    session,
    onError,
  }: {
    session: Parameters<typeof useTicketSignIn>[0];
    onError: (text: string) => void;
  }) {
    const { ticketState, exchanged } = useTicketSignIn(session, onError);
    const location = useLocation();
    return (
      <p data-state={ticketState} data-agent={exchanged?.agentId ?? ''}>
        {location.pathname + location.search}
      </p>
    );
  }

  function start(exchange: () => Promise<AgentProfile>) {
    const session = { prepareSsoSwitch: vi.fn(), loginWithSsoTicket: vi.fn(exchange) };
    const onError = vi.fn();
    rendered = renderInto(
      <StrictMode>
        <MemoryRouter initialEntries={[`/login?loginTicket=${TICKET}`]}>
          <Probe session={session} onError={onError} />
        </MemoryRouter>
      </StrictMode>,
    );
    const probe = () => rendered!.container.querySelector('p')!;
    return { session, onError, probe };
  }

  it('exchanges once under a double mount, drops the ticket from the address and keeps the result', async () => {
    let resolve!: (profile: AgentProfile) => void;
    const { session, probe } = start(() => new Promise((done) => (resolve = done)));
    expect(probe().dataset.state).toBe('exchanging');
    expect(probe().textContent).toBe('/login');
    expect(session.prepareSsoSwitch).toHaveBeenCalledOnce();
    expect(session.loginWithSsoTicket).toHaveBeenCalledOnce();
    expect(session.loginWithSsoTicket).toHaveBeenCalledWith(TICKET);
    await act(async () => resolve({ id: 'a-1001', merchantId: 'm-1001' } as AgentProfile));
    expect(probe().dataset.state).toBe('exchanged');
    expect(probe().dataset.agent).toBe('a-1001');
  });

  it('shows a failure without the ticket, and the fixed text for a failure that is no error', async () => {
    const { onError, probe } = start(() => Promise.reject(new Error(`登录凭证 ${TICKET} 无效`)));
    await act(async () => undefined);
    expect(probe().dataset.state).toBe('failed');
    expect(onError).toHaveBeenLastCalledWith('登录凭证  无效');
    rendered!.unmount();
    const second = start(() => Promise.reject('nope'));
    await act(async () => undefined);
    expect(second.onError).toHaveBeenLastCalledWith('客服端登录失败，请返回商户后台重试');
  });
});
