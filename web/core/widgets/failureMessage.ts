import { logCoreDiagnostic } from '../desktopPort';

export const NETWORK_FAILURE_MESSAGE = '网络连接失败，请检查网络后重试';

/** What the platforms say when a request never reached the server (Chromium, Node, Firefox, Safari). */
const NETWORK_FAILURE_TEXT =
  /^(failed to fetch|fetch failed|networkerror when attempting to fetch resource\.?|load failed|network request failed)$/i;

/** A request that never reached the server: the platform's TypeError, in the platform's English. */
export function isNetworkFailure(error: unknown): error is TypeError {
  return error instanceof Error && error.name === 'TypeError' && NETWORK_FAILURE_TEXT.test(error.message.trim());
}

/**
 * The text shown to a person for a failure: a network failure in our words (its own text goes to
 * the diagnostics), else the message the failure carries, else the caller's fixed text.
 */
export function failureMessage(error: unknown, fallback: string): string {
  if (isNetworkFailure(error)) {
    logCoreDiagnostic('frontend.network_failure', { message: error.message, action: fallback });
    return NETWORK_FAILURE_MESSAGE;
  }
  if (error instanceof Error && error.message.trim()) return error.message;
  if (typeof error === 'string' && error.trim()) return error;
  return fallback;
}
