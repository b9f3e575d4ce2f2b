import { scopeFingerprint } from '../text/scopeFingerprint';

/** The value's text, trimmed; a missing value gives "". */
export function toTrimmedText(value: unknown): string {
  if (value === undefined || value === null) return '';
  return String(value).trim();
}

export interface NotificationScopeParts {
  merchantId?: unknown;
  agentId?: unknown;
  sessionId?: unknown;
  authToken?: unknown;
}

/**
 * Names one sign-in of one agent without revealing its session id or token; "" while signed out.
 * The shell compares scopes as exact text, so every part of the client builds it here.
 */
export function buildNotificationScope({ merchantId, agentId, sessionId, authToken }: NotificationScopeParts): string {
  const merchant = toTrimmedText(merchantId);
  const agent = toTrimmedText(agentId);
  const session = toTrimmedText(sessionId) || toTrimmedText(authToken);
  if (!merchant || !agent || !session) return '';
  return `${merchant}:${agent}:${scopeFingerprint(session)}`;
}
