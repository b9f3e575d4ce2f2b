import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { callControl, launchTestServer, type RunningTestServer } from '../support/testServer';
import { DesktopApp, readDiagnostics, useFreshProfile, waitFor } from './support/desktopApp';
import { startFakeNotifications, startNullSink, startSessionBus, stopSessionServices } from './support/sessionServices';
import { isViewable, managedWindow, requestClose } from './support/x11';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;
const PASSWORD = process.env.VELMORA_TESTSERVER_DEMO_PASSWORD ?? 'velmora-demo';

interface MessageView {
  id: string;
}

describe.skipIf(!port)('web notices in the desktop program', () => {
  let server: RunningTestServer;
  const profile = useFreshProfile();

  beforeAll(async () => {
    server = await launchTestServer(['--port', port!]);
  });
  afterAll(async () => {
    await server?.stop();
  });
  afterEach(async () => {
    await stopSessionServices();
    await fetch(`${server.url}/__control/reset`, { method: 'POST' });
  });

  const control = <T>(route: string, body: unknown) => callControl<T>(server.url, route, body);

  const events = (prefix: string) => readDiagnostics(profile).filter((line) => line.event.startsWith(prefix));

  it('turns a visitor message into one toast with its sound; its click opens the conversation, reading it closes the toast', async () => {
    await startSessionBus(profile);
    await startNullSink(profile);
    const notifications = await startFakeNotifications(profile);
    const { id: conversationId } = await control<{ id: string }>('visitors/arrive', { name: '桌面访客' });
    await control(`conversations/${conversationId}/assign`, { agentId: 'a-1002' });

    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    const mainWindow = await waitFor(() => managedWindow(app.pid), 'the main window to be managed');
    await page.getByText('账号密码登录').click();
    await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill('agent02');
    await page.getByPlaceholder('请输入密码').fill(PASSWORD);
    await page.locator('button[type=submit]').click();
    await page.locator('.agentShell').waitFor();
    await expect.poll(() => page.locator('.topFigureConnection').textContent()).toMatch(/^已连接/);

    // From here the page sees the window's own state: hidden and without focus.
    await app.disconnect();
    requestClose(mainWindow);
    await waitFor(() => !isViewable(mainWindow), 'the main window to hide');
    const message = await control<MessageView>(`conversations/${conversationId}/visitor-message`, {
      content: '桌面上  能看到吗？',
    });
    const toasts = () => notifications.calls().filter((entry) => entry.method === 'Notify');
    const [toast] = await waitFor(() => toasts().length > 0 && toasts(), 'the toast');
    expect(toast).toMatchObject({
      summary: '收到新消息',
      body: '桌面访客：桌面上 能看到吗？',
      actions: ['default', '打开'],
    });

    // The same frame again is a duplicate: no second toast.
    await control('realtime/push', {
      frame: {
        type: 'message.new',
        conversationId,
        data: { ...message, conversationId, senderType: 'visitor' },
        emittedAt: new Date().toISOString(),
      },
    });
    // A later message of the same conversation shows that the duplicate went through the page first.
    await control(`conversations/${conversationId}/visitor-message`, { content: '在吗' });
    await waitFor(() => toasts().length > 1, 'the second toast');
    const latest = toasts()[1]!;
    expect(latest.body).toBe('桌面访客：在吗');
    expect(toasts()).toHaveLength(2);

    notifications.invokeAction(latest.id, 'default');
    await waitFor(() => isViewable(mainWindow), 'the main window to come back');
    await expect
      .poll(() => app.evaluateRaw('window.location.hash'))
      .toContain(`conversationId=${encodeURIComponent(conversationId)}`);
    await waitFor(
      () => notifications.calls().some((entry) => entry.method === 'CloseNotification' && entry.id === latest.id),
      'the toast to close',
    );
    expect(toasts()).toHaveLength(2);
    // The page asked the shell for each message's sound: the built-in one played (into the null
    // sink) from where it is installed, with no failure on the way.
    expect(events('notice_sound.')).toEqual([]);
  });
});
