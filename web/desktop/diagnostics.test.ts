import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DiagnosticDetail } from '../core/desktopPort/bridgeTypes';

const logged: Array<{ event: string; detail: DiagnosticDetail }> = [];
const logDiagnostic = vi.fn(async (event: string, detail: DiagnosticDetail = {}) => {
  logged.push({ event, detail });
});

vi.mock('./getDesktopBridge', () => ({
  getDesktopBridge: () => Promise.resolve({ logDiagnostic }),
}));

const { BOOT_COUNT_KEY, countBoot, installDiagnostics, logFrontendDiagnostic } = await import('./diagnostics');
const { bootId, redactLoginTicket } = await import('./diagnosticDetail');

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

async function events(name: string) {
  await flush();
  return logged.filter((entry) => entry.event === name).map((entry) => entry.detail);
}

beforeEach(() => {
  logged.length = 0;
  logDiagnostic.mockClear();
  localStorage.clear();
  window.location.hash = '';
});

afterEach(() => {
  window.location.hash = '';
});

describe('boot counter', () => {
  it.each([
    [null, 1],
    ['41', 42],
    ['abc', 1],
  ])('stored %j gives %j', (stored, count) => {
    if (stored !== null) localStorage.setItem(BOOT_COUNT_KEY, stored);
    expect(countBoot()).toBe(count);
    expect(localStorage.getItem(BOOT_COUNT_KEY)).toBe(String(count));
  });
});

describe('logFrontendDiagnostic', () => {
  it('lays the caller detail over where the page stood, leaving undefined out', async () => {
    window.location.hash = '#/workbench';
    logFrontendDiagnostic('x.y', { a: 1, gone: undefined, visibilityState: 'mine' });
    expect(await events('x.y')).toEqual([
      { bootId, href: window.location.href, hash: '#/workbench', visibilityState: 'mine', a: 1 },
    ]);
    expect(bootId).toMatch(/^\d+-[0-9a-f]+$/);
  });

  it('lets a caller href win', async () => {
    logFrontendDiagnostic('x.y', { href: 'nimbrel://localhost/other' });
    expect((await events('x.y'))[0]?.href).toBe('nimbrel://localhost/other');
  });

  it('never writes the back-office ticket', async () => {
    window.location.hash = '#/login?loginTicket=SECRETTICKET&x=1';
    logFrontendDiagnostic('x.y');
    const [detail] = await events('x.y');
    expect(JSON.stringify(detail)).not.toContain('SECRETTICKET');
    expect(detail?.hash).toBe('#/login?loginTicket=[redacted]&x=1');
  });

  it.each([
    [
      'nimbrel://localhost/index.html#/login?loginTicket=abc',
      'nimbrel://localhost/index.html#/login?loginTicket=[redacted]',
    ],
    ['https://a.example/auth/sso#loginTicket=abc-_1', 'https://a.example/auth/sso#loginTicket=[redacted]'],
    ['https://a.example/?LOGINTICKET=abc#/login', 'https://a.example/?LOGINTICKET=[redacted]#/login'],
    ['https://a.example/#/login?a=1&login%54icket=abc', 'https://a.example/#/login?a=1&login%54icket=[redacted]'],
    ['https://a.example/#/login?myloginTicket=keep&b=%', 'https://a.example/#/login?myloginTicket=keep&b=%'],
  ])('redacts %s', (address, redacted) => {
    expect(redactLoginTicket(address)).toBe(redacted);
  });

  it('swallows a failing bridge', async () => {
    logDiagnostic.mockRejectedValueOnce('shell gone');
    expect(() => logFrontendDiagnostic('x.y')).not.toThrow();
    await flush();
  });
});

describe('installDiagnostics', () => {
  // One page: the first install writes the boot record and adds the listeners for the rest.
  it('records one boot with the session, however often it runs', async () => {
    localStorage.setItem(BOOT_COUNT_KEY, '41');
    localStorage.setItem('agent-token', 't');
    localStorage.setItem('agent-profile', JSON.stringify({ id: 'a1', merchantId: 'm1', status: 'busy', name: 'n' }));
    installDiagnostics();
    installDiagnostics();
    const boots = await events('frontend.boot');
    expect(boots).toHaveLength(1);
    expect(boots[0]).toMatchObject({
      bootCount: 42,
      userAgent: navigator.userAgent,
      hasToken: true,
      hasAgent: true,
      agentId: 'a1',
      merchantId: 'm1',
      agentStatus: 'busy',
      agentDevice: 'desktop',
    });
    expect(localStorage.getItem(BOOT_COUNT_KEY)).toBe('42');
  });

  it('records each window error once', async () => {
    const error = new TypeError('boom');
    window.dispatchEvent(new ErrorEvent('error', { message: 'boom', filename: 'a.js', lineno: 3, colno: 4, error }));
    expect(await events('frontend.error')).toEqual([
      expect.objectContaining({
        message: 'boom',
        filename: 'a.js',
        lineno: 3,
        colno: 4,
        error: { name: 'TypeError', message: 'boom', stack: error.stack },
      }),
    ]);
  });

  it.each([
    ['x', { message: 'x' }],
    [undefined, { message: '' }],
    [new TypeError('bad'), { name: 'TypeError', message: 'bad' }],
  ])('summarises a rejection with %j', async (reason, summary) => {
    const event = Object.assign(new Event('unhandledrejection'), { reason });
    window.dispatchEvent(event);
    const [detail] = await events('frontend.unhandledrejection');
    expect(detail?.reason).toMatchObject(summary);
  });

  it('records each blocked address once, with the addresses redacted', async () => {
    const violation = (blockedURI: string, effectiveDirective: string) =>
      Object.assign(new Event('securitypolicyviolation', { bubbles: true }), {
        blockedURI,
        effectiveDirective,
        disposition: 'enforce',
        sourceFile: 'nimbrel://localhost/index.html#/login?loginTicket=SECRET',
        lineNumber: 1,
        columnNumber: 2,
      });
    document.body.dispatchEvent(violation('inline', 'script-src-elem'));
    document.dispatchEvent(violation('inline', 'script-src-elem'));
    document.dispatchEvent(violation('https://x.example/a.js?loginTicket=SECRET', 'script-src-elem'));
    const details = await events('frontend.csp_violation');
    expect(details).toEqual([
      expect.objectContaining({ blockedUri: 'inline', effectiveDirective: 'script-src-elem', lineNumber: 1 }),
      expect.objectContaining({ blockedUri: 'https://x.example/a.js?loginTicket=[redacted]' }),
    ]);
    expect(JSON.stringify(details)).not.toContain('SECRET');
  });

  it('records unloads and expiries with the session', async () => {
    window.dispatchEvent(new Event('beforeunload'));
    window.dispatchEvent(new CustomEvent('ondaro:auth-expired', { detail: { message: '登录已过期' } }));
    window.dispatchEvent(new CustomEvent('ondaro:auth-expired'));
    expect(await events('frontend.beforeunload')).toEqual([expect.objectContaining({ hasToken: false })]);
    expect((await events('frontend.auth_expired')).map((detail) => detail.message)).toEqual(['登录已过期', '']);
  });
});
