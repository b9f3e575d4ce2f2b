import type { ApiResult } from '../../core/api/apiError';
import { normalizeExternalUrl } from '../../core/text/links';
import { failureMessage } from '../../core/widgets/failureMessage';

const LOGIN_TICKET = /^[A-Za-z0-9_-]{43}$/;
export const INVALID_TICKET = '商户后台登录凭证无效，请重新打开';
export const POPUP_REFUSED = '请允许弹出窗口后，再打开商户后台';
const OPEN_FAILED = '商户后台打开失败';

/** The back office's sign-on page with the ticket in the fragment, so it never reaches a server log. */
export function backOfficeSignOnUrl(baseUrl: string, ticket: unknown): string {
  if (typeof ticket !== 'string' || !LOGIN_TICKET.test(ticket)) throw new Error(INVALID_TICKET);
  const url = `${baseUrl}/auth/sso#loginTicket=${encodeURIComponent(ticket)}`;
  // A missing or relative base would send the ticket to this client's own origin.
  if (!normalizeExternalUrl(url)) throw new Error('链接地址无效，仅支持 http 或 https');
  return url;
}

/** Who asked for the opening; every asynchronous step checks that it is still them. */
export interface OpeningContext {
  scope: string;
  token: string;
}

export interface BackOfficeDeps {
  inBrowser: boolean;
  baseUrl: string;
  /** The current scope and stored token, and whether the agent still has owner features. */
  current(): OpeningContext & { owner: boolean };
  createTicket(): Promise<ApiResult<{ loginTicket?: string }>>;
  openBlank(): Window | null;
  openExternal(url: string, stillWanted: () => boolean): Promise<void>;
  warn(text: string): void;
  fail(text: string): void;
}

/**
 * One opening of the back office. In a browser the tab is opened while still inside the click
 * (later it would count as a popup) and pointed at the sign-on page once the ticket is there.
 * Never rejects: a failure goes to `fail`.
 */
export async function openBackOffice(captured: OpeningContext, deps: BackOfficeDeps): Promise<void> {
  const stillCaptured = () => {
    const now = deps.current();
    return now.scope === captured.scope && now.token === captured.token;
  };
  const stillWanted = () => stillCaptured() && deps.current().owner;
  let tab: Window | null = null;
  if (deps.inBrowser) {
    tab = deps.openBlank();
    if (!tab) {
      deps.warn(POPUP_REFUSED);
      return;
    }
    tab.opener = null;
  }
  try {
    const reply = await deps.createTicket();
    if (!stillWanted()) {
      tab?.close();
      return;
    }
    const url = backOfficeSignOnUrl(deps.baseUrl, reply.data?.loginTicket);
    if (tab) {
      if (!tab.closed) tab.location.replace(url);
    } else {
      await deps.openExternal(url, stillWanted);
    }
  } catch (error) {
    tab?.close();
    if (stillCaptured()) deps.fail(failureMessage(error, OPEN_FAILED));
  }
}
