import { getAuthToken, readAgentProfile } from '../core/session/localSession';
import type { DiagnosticDetail } from '../core/desktopPort/bridgeTypes';
import { safeString } from './errorText';

/** One value per page load, so the log lines of one load can be told apart. */
export const bootId = `${Date.now()}-${Math.random().toString(16).slice(2)}`;

const REDACTED = '[redacted]';
const QUERY_PAIR = /([?&#])([^=&#?]*)=([^&#]*)/g;

function decodedKey(key: string): string {
  try {
    return decodeURIComponent(key.replace(/\+/g, ' ')).toLowerCase();
  } catch {
    return key.toLowerCase();
  }
}

/** The back-office ticket signs the agent in once; its value must never reach the log. */
export function redactLoginTicket(address: string): string {
  return address.replace(QUERY_PAIR, (pair, separator: string, key: string) =>
    decodedKey(key) === 'loginticket' ? `${separator}${key}=${REDACTED}` : pair,
  );
}

/** Where the page stood, read at the moment of the event. */
export function pageFields(): DiagnosticDetail {
  const location = typeof window === 'undefined' ? undefined : window.location;
  return {
    bootId,
    href: location?.href ?? '',
    hash: location?.hash ?? '',
    visibilityState: typeof document === 'undefined' ? '' : document.visibilityState,
  };
}

/** The page fields under the caller's detail, with undefined fields left out and addresses redacted. */
export function composeDetail(detail: DiagnosticDetail): DiagnosticDetail {
  const composed: DiagnosticDetail = {};
  for (const [key, value] of Object.entries({ ...pageFields(), ...detail })) {
    if (value !== undefined) composed[key] = value;
  }
  for (const key of ['href', 'hash']) {
    const value = composed[key];
    if (typeof value === 'string') composed[key] = redactLoginTicket(value);
  }
  return composed;
}

/** Who was signed in, read from storage at the moment of the event. */
export function sessionFields(): DiagnosticDetail {
  const profile = readAgentProfile();
  return {
    hasToken: Boolean(getAuthToken()),
    hasAgent: profile !== null,
    agentId: profile?.id ?? '',
    merchantId: profile?.merchantId ?? '',
    agentStatus: profile?.status ?? '',
    agentDevice: profile?.device ?? '',
  };
}

export interface ErrorSummary {
  name?: string;
  message: string;
  stack?: string;
}

export function errorSummary(value: unknown): ErrorSummary {
  if (value instanceof Error) return { name: value.name, message: value.message, stack: value.stack };
  return { message: safeString(value) };
}
