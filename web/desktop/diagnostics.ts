import { AUTH_EXPIRED_EVENT } from '../core/api/authExpiry';
import { pageStorage } from '../core/session/localSession';
import type { DiagnosticDetail } from '../core/desktopPort/bridgeTypes';
import { composeDetail, errorSummary, redactLoginTicket, sessionFields } from './diagnosticDetail';
import { safeString } from './errorText';
import { getDesktopBridge } from './getDesktopBridge';

export const BOOT_COUNT_KEY = 'ondaro-diagnostic-boot-count';

declare global {
  interface Window {
    __ondaroDiagnosticsInstalled?: boolean;
  }
}

/**
 * Records one diagnostic in the shell's log, with the page load's identity and where the page
 * stood. Returns at once and never fails its caller; in a browser nothing is written.
 */
export function logFrontendDiagnostic(event: string, detail: DiagnosticDetail = {}): void {
  try {
    const composed = composeDetail(detail);
    getDesktopBridge()
      .then((bridge) => bridge.logDiagnostic(event, composed))
      .catch(() => undefined);
  } catch {
    // Diagnostics must never break the page.
  }
}

/** Counts this page load; a stored value that is not a number starts the count again. */
export function countBoot(): number {
  const storage = pageStorage();
  let stored = 0;
  try {
    stored = Number(storage?.getItem(BOOT_COUNT_KEY) ?? 0);
  } catch {
    stored = NaN;
  }
  const count = Number.isFinite(stored) ? stored + 1 : 1;
  try {
    storage?.setItem(BOOT_COUNT_KEY, String(count));
  } catch {
    // Storage may be full or switched off; the boot record still goes out.
  }
  return count;
}

function navigationType(): string | undefined {
  if (typeof performance === 'undefined' || typeof performance.getEntriesByType !== 'function') return undefined;
  const [entry] = performance.getEntriesByType('navigation') as PerformanceNavigationTiming[];
  return entry?.type;
}

/**
 * Records what the content security policy blocked, once per blocked address and directive in a
 * page load, so a page that retries cannot flood the log.
 */
function recordPolicyViolations(): void {
  const recorded = new Set<string>();
  document.addEventListener('securitypolicyviolation', (event: SecurityPolicyViolationEvent) => {
    const blockedUri = redactLoginTicket(event.blockedURI);
    const key = `${event.effectiveDirective} ${blockedUri}`;
    if (recorded.has(key)) return;
    recorded.add(key);
    logFrontendDiagnostic('frontend.csp_violation', {
      blockedUri,
      effectiveDirective: event.effectiveDirective,
      disposition: event.disposition,
      sourceFile: redactLoginTicket(event.sourceFile),
      lineNumber: event.lineNumber,
      columnNumber: event.columnNumber,
    });
  });
}

/**
 * Writes the boot record and records errors, rejections, policy violations, unloads and expiries
 * for the page's life.
 */
export function installDiagnostics(): void {
  if (typeof window === 'undefined' || window.__ondaroDiagnosticsInstalled) return;
  window.__ondaroDiagnosticsInstalled = true;

  logFrontendDiagnostic('frontend.boot', {
    bootCount: countBoot(),
    navigationType: navigationType(),
    userAgent: navigator.userAgent,
    ...sessionFields(),
  });

  window.addEventListener('error', (event: ErrorEvent) => {
    logFrontendDiagnostic('frontend.error', {
      message: event.message,
      filename: event.filename,
      lineno: event.lineno,
      colno: event.colno,
      error: errorSummary(event.error),
    });
  });
  window.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    logFrontendDiagnostic('frontend.unhandledrejection', { reason: errorSummary(event.reason) });
  });
  recordPolicyViolations();
  window.addEventListener('beforeunload', () => {
    logFrontendDiagnostic('frontend.beforeunload', sessionFields());
  });
  window.addEventListener(AUTH_EXPIRED_EVENT, (event: Event) => {
    const detail: unknown = (event as CustomEvent<unknown>).detail;
    const message =
      detail !== null && typeof detail === 'object' ? (detail as { message?: unknown }).message : undefined;
    logFrontendDiagnostic('frontend.auth_expired', { message: safeString(message), ...sessionFields() });
  });
}
