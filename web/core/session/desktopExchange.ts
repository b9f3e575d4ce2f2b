import { getAuthToken } from './localSession';
import type { TrayStatusChangeRequest } from '../desktopPort';
import { sessionScope, type SessionCore } from './sessionCore';
import type { SessionActions, SessionBridge } from './sessionTypes';

export const TRAY_ACTION_FAILED = '设置失败，请重试';

/** The inputs of one status report: status, flag, ids, sign-in state and token. */
export function statusReportInputs(core: SessionCore) {
  const { agent } = core;
  return [
    agent?.status,
    agent?.mobilePushWithDesktop,
    agent?.id,
    agent?.merchantId,
    agent?.sessionId,
    core.isLogged,
    core.token ?? '',
  ] as const;
}

/** Tells the shell what the tray shows; skipped when the change's token is no longer the current one. */
export function reportStatusToShell(core: SessionCore): void {
  const token = core.token ?? '';
  const agent = core.agent;
  const loggedIn = core.isLogged;
  core.deps
    .getBridge()
    .then((bridge) => {
      if (!bridge.isDesktop || core.isDisposed) return;
      // No token and an empty one are the same sign-in here: signed out.
      if ((core.token ?? '') !== token || getAuthToken() !== token) return;
      return bridge.reportStatus(agent?.status || 'offline', loggedIn, {
        scope: sessionScope(agent, token),
        mobilePushWithDesktop: agent?.mobilePushWithDesktop === true,
      });
    })
    // The shell answers the report: a refusal says the tray shows something stale.
    .catch((error: unknown) => {
      core.deps.logDiagnostic('session.report_status_failed', { error: errorText(error) });
    });
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message || 'unknown';
  return typeof error === 'string' && error !== '' ? error : 'unknown';
}

/**
 * Registers a listener with the desktop shell; in a browser nothing. A registration that
 * completes after the tear-down is undone at once.
 */
function listenOnDesktop(
  core: SessionCore,
  register: (bridge: SessionBridge) => Promise<() => void>,
  isTornDown: () => boolean,
): { stop(): void } {
  let unsubscribe: (() => void) | undefined;
  core.deps
    .getBridge()
    .then(async (bridge) => {
      if (!bridge.isDesktop || isTornDown()) return;
      const remove = await register(bridge);
      if (isTornDown()) remove();
      else unsubscribe = remove;
    })
    .catch(() => undefined);
  return { stop: () => unsubscribe?.() };
}

/** While signed in on the desktop, closing the main window only hides it to the tray. */
export function startCloseRequestHandler(core: SessionCore): () => void {
  let tornDown = false;
  const listening = listenOnDesktop(
    core,
    (bridge) =>
      bridge.onCloseRequested(() => core.deps.logDiagnostic('frontend.close_requested', { action: 'hide_to_tray' })),
    () => tornDown,
  );
  return () => {
    tornDown = true;
    listening.stop();
  };
}

/**
 * Carries out status and mobile-notify changes asked for in the tray. Only a request of this
 * sign-in's scope is answered; the shell times out the others.
 */
export function subscribeTrayRequests(core: SessionCore, actions: SessionActions): () => void {
  let tornDown = false;

  // Never rejects: a failure is answered to the shell as the tray action's failure.
  const handle = async (request: TrayStatusChangeRequest) => {
    const token = core.token;
    const scope = sessionScope(core.agent, token);
    if (tornDown || !token || token !== getAuthToken() || request.scope !== scope) return;
    const bridge = await core.deps.getBridge();
    const answer = { scope: request.scope, requestId: request.requestId };
    try {
      if (request.status) await actions.setStatus(request.status);
      else await actions.setMobilePushWithDesktop(request.mobilePushWithDesktop === true);
      if (!core.isCurrent(token)) return;
      const agent = core.agent;
      await bridge.reportStatus(agent?.status || 'offline', agent !== null, {
        scope,
        mobilePushWithDesktop: agent?.mobilePushWithDesktop === true,
      });
      await bridge.completeTrayAction(answer);
    } catch {
      if (!core.isCurrent(token)) return;
      await bridge.completeTrayAction(answer, TRAY_ACTION_FAILED).catch(() => undefined);
    }
  };

  const listening = listenOnDesktop(
    core,
    // The shell waits for the answer, not for the handler.
    (bridge) => bridge.onTrayStatusChange((request) => void handle(request)),
    () => tornDown,
  );
  return () => {
    tornDown = true;
    listening.stop();
  };
}
