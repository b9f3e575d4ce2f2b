import { saveSession } from './localSession';
import { identityIds, mergeIdentity, sameMergedFields } from './identityMerge';
import type { SessionCore } from './sessionCore';

export const IDENTITY_SYNC_INTERVAL_MS = 60000;
export const IDENTITY_SYNC_MIN_GAP_MS = 5000;

function failureDetail(error: unknown): Record<string, unknown> {
  const isError = error instanceof Error;
  const detail: Record<string, unknown> = {
    name: isError ? error.name : 'UnknownError',
    message: isError ? error.message : String(error),
  };
  const status = (error as { status?: unknown } | null)?.status;
  if (typeof status === 'number') detail.status = status;
  return detail;
}

const isHidden = () => typeof document !== 'undefined' && document.visibilityState === 'hidden';

/**
 * Keeps the profile in step with the server for one sign-in: at once, every minute, and when the
 * page gets the focus or becomes visible. Answers for another agent change nothing.
 */
export function startIdentitySync(core: SessionCore, token: string, agentId: string, merchantId: string): () => void {
  const { api, logDiagnostic } = core.deps;
  let tornDown = false;
  let inFlight = false;
  let lastMatchAt: number | undefined;

  // Never rejects: a failure is logged and the next attempt asks again.
  const attempt = async () => {
    if (tornDown || inFlight) return;
    if (lastMatchAt !== undefined && Date.now() - lastMatchAt < IDENTITY_SYNC_MIN_GAP_MS) return;
    inFlight = true;
    const saveCount = core.mobilePushSaveCount;
    try {
      const result = await api.getCurrentAgentIdentity();
      if (tornDown || !core.isCurrent(token)) return;
      const identity = result.data ?? {};
      const received = identityIds(identity);
      if (received.agentId !== agentId || received.merchantId !== merchantId) {
        logDiagnostic('session.identity_sync_scope_mismatch', {
          expectedAgentId: agentId,
          expectedMerchantId: merchantId,
          receivedAgentId: received.agentId,
          receivedMerchantId: received.merchantId,
        });
        return;
      }
      lastMatchAt = Date.now();
      const profile = core.agent;
      if (!profile || profile.id !== agentId || profile.merchantId !== merchantId) return;
      const merged = mergeIdentity(profile, identity, core.mobilePushSaveCount !== saveCount);
      if (sameMergedFields(profile, merged)) return;
      saveSession(token, merged);
      core.adopt(token, merged);
    } catch (error) {
      logDiagnostic('session.identity_sync_failed', failureDetail(error));
    } finally {
      inFlight = false;
    }
  };
  const attemptWhileVisible = () => {
    // The attempt keeps its own failure.
    if (!isHidden()) void attempt();
  };

  // The attempt keeps its own failure.
  void attempt();
  const timer = setInterval(attemptWhileVisible, IDENTITY_SYNC_INTERVAL_MS);
  window.addEventListener('focus', attemptWhileVisible);
  document.addEventListener('visibilitychange', attemptWhileVisible);
  return () => {
    tornDown = true;
    clearInterval(timer);
    window.removeEventListener('focus', attemptWhileVisible);
    document.removeEventListener('visibilitychange', attemptWhileVisible);
  };
}

/** The identity sync runs while a token and a profile with both ids exist. */
export function identitySyncInputs(core: SessionCore): [string, string, string] | null {
  const { token, agent } = core;
  return token && agent?.id && agent.merchantId ? [token, agent.id, agent.merchantId] : null;
}
