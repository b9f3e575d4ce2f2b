import { useEffect, useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import type { AgentProfile } from '../../core/api/agentProfile';
import { failureMessage } from '../../core/widgets/failureMessage';
import { preloadAgentShell } from '../../layouts/AgentShell/preload';
import { readLoginTicket, removeSsoEntryFromAddress, withoutTicket } from './model/loginTicket';

export type TicketState = 'idle' | 'exchanging' | 'exchanged' | 'failed';

export interface ExchangedIdentity {
  agentId: string;
  merchantId: string;
}

interface TicketSession {
  prepareSsoSwitch(): void;
  loginWithSsoTicket(ticket: string): Promise<AgentProfile>;
}

const TICKET_FAILED = '客服端登录失败，请返回商户后台重试';

/**
 * The sign-in handed over by the back office: the ticket is read once, leaves the address at
 * once and is exchanged at most once per page instance. The started flag lives in a ref and no
 * clean-up cancels the exchange, so a development double mount neither repeats nor drops it.
 */
export function useTicketSignIn(session: TicketSession, onError: (message: string) => void) {
  const location = useLocation();
  const navigate = useNavigate();
  const [ticket, setTicket] = useState(() => readLoginTicket(location.search));
  const [ticketState, setTicketState] = useState<TicketState>(() => (ticket ? 'exchanging' : 'idle'));
  const [exchanged, setExchanged] = useState<ExchangedIdentity>();
  const started = useRef(false);
  const latest = useRef({ session, onError, navigate });
  latest.current = { session, onError, navigate };

  useEffect(() => {
    if (started.current || !ticket) return;
    started.current = true;
    const { session: current, onError: showError, navigate: go } = latest.current;
    setTicket('');
    go('/login', { replace: true });
    removeSsoEntryFromAddress();
    current.prepareSsoSwitch();
    preloadAgentShell();
    setTicketState('exchanging');
    showError('');
    current.loginWithSsoTicket(ticket).then(
      (profile) => {
        setExchanged({ agentId: profile.id, merchantId: profile.merchantId });
        setTicketState('exchanged');
      },
      (error: unknown) => {
        const text = error instanceof Error ? failureMessage(error, TICKET_FAILED) : TICKET_FAILED;
        latest.current.onError(withoutTicket(text, ticket) || TICKET_FAILED);
        setTicketState('failed');
      },
    );
  }, [ticket]);

  return { ticketState, exchanged };
}
