import { describe, expect, it } from 'vitest';
import { DesktopApp, type Diagnostic, MAIN_URL, readDiagnostics, useFreshProfile, waitFor } from './support/desktopApp';

// The failing page of the test build (web/app/testRoutes.tsx, built with VITE_VELMORA_TEST_HOOKS=1).
const RENDER_FAILURE_PATH = '/__test/render-failure';

const profile = useFreshProfile();

type Detail = Record<string, unknown>;

/** The details of the lines with this key, once there are at least `count` of them. */
function linesOf(event: string, count = 1): Promise<Detail[]> {
  return waitFor(() => {
    const details = readDiagnostics(profile)
      .filter((line: Diagnostic) => line.event === event)
      .map((line) => line.detail as Detail);
    return details.length >= count && details;
  }, `${count} "${event}" line(s) in diagnostics.jsonl`);
}

describe('web diagnostics in the desktop program', () => {
  it('writes one boot record per page load with the page and session fields, the ticket redacted', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    const userAgent = await page.evaluate(() => navigator.userAgent);

    const [first] = await linesOf('frontend.boot');
    expect(first).toEqual({
      bootId: expect.stringMatching(/^\d+-[0-9a-f]+$/),
      href: expect.stringMatching(/^nimbrel:\/\/localhost\/index\.html/),
      hash: expect.any(String),
      visibilityState: 'visible',
      bootCount: 1,
      navigationType: 'navigate',
      userAgent,
      hasToken: false,
      hasAgent: false,
      agentId: '',
      merchantId: '',
      agentStatus: '',
      agentDevice: '',
    });
    expect(first!.href).toBe(`${MAIN_URL}${String(first!.hash)}`);

    // A reload is a new page load: a new identity, the counter one up, the one-time ticket never written.
    // The login page takes the ticket out of the address at once, so the reload starts in the same task.
    await page
      .evaluate(() => {
        window.location.hash = '#/login?loginTicket=s3cret-ticket';
        window.location.reload();
      })
      .catch(() => undefined);
    const [, second] = await linesOf('frontend.boot', 2);
    expect(second).toMatchObject({
      href: `${MAIN_URL}#/login?loginTicket=[redacted]`,
      hash: '#/login?loginTicket=[redacted]',
      bootCount: 2,
      navigationType: 'reload',
    });
    expect(second!.bootId).not.toBe(first!.bootId);
    expect(await page.evaluate(() => localStorage.getItem('ondaro-diagnostic-boot-count'))).toBe('2');
    const webLines = readDiagnostics(profile).filter((line) => line.event.startsWith('frontend.'));
    expect(JSON.stringify(webLines)).not.toContain('s3cret');
  });

  it('shows the error panel for a page that fails while rendering and logs the failure', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    await page.locator('.loginCard').waitFor();

    await page.evaluate((target) => {
      window.location.hash = `#${target}`;
    }, RENDER_FAILURE_PATH);
    await page.getByText('页面加载失败').waitFor();
    expect(await page.getByText('test hook: rendering failed on purpose').count()).toBe(1);
    // The window buttons lie outside the application boundary and stay.
    expect(await page.locator('.windowsDesktopTitlebarButton').count()).toBe(4);

    const [caught] = await linesOf('frontend.error_boundary');
    expect(caught).toEqual({
      bootId: expect.any(String),
      href: `${MAIN_URL}#${RENDER_FAILURE_PATH}`,
      hash: `#${RENDER_FAILURE_PATH}`,
      visibilityState: 'visible',
      message: 'test hook: rendering failed on purpose',
      stack: expect.stringContaining('test hook: rendering failed on purpose'),
      componentStack: expect.stringMatching(/\S/),
      mode: 'app',
    });
    expect(readDiagnostics(profile).filter((line) => line.event === 'frontend.error_boundary')).toHaveLength(1);

    // Back to sign-in leaves the failed page behind.
    await page.getByRole('button', { name: '返回登录' }).click();
    await page.locator('.loginCard').waitFor();
    expect(await page.evaluate(() => window.location.hash)).toBe('#/login');
  });
});
