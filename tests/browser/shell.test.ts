// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, DEMO_PASSWORD, signIn, useBuiltClient } from '../support/builtClient';

interface RequestRecord {
  method: string;
  path: string;
  body: string;
}
interface ReceivedFrame {
  type: string;
  requestId?: string;
  agentId: string;
  payload?: { clientSentAt?: number };
}

const hashOf = (page: Page) => page.evaluate(() => window.location.hash);
const waitForHash = (page: Page, hash: string) =>
  page.waitForFunction((wanted) => window.location.hash === wanted, hash);
const railBadge = (page: Page, label: string) =>
  page.locator('.railItem', { hasText: label }).locator('.ant-badge-count');

describe.skipIf(!builtClientPort)('agent shell', () => {
  const client = useBuiltClient();

  it('sends a signed-out agent from a page route to the login page', async () => {
    const page = await client.newPage();
    await page.goto(`${client.url}/#/reports`);
    await waitForHash(page, '#/login');
    await page.locator('.loginCard').waitFor();
  });

  it('follows a sign-out in a second page to the login page', async () => {
    const first = await client.newPage();
    await signIn(client, first, 'agent02');
    const second = await client.pageBeside(first);
    await second.goto(`${client.url}/#/workbench`);
    await second.locator('.agentShell').waitFor();
    await second.getByRole('button', { name: '退出登录' }).click();
    await second.getByRole('dialog').getByRole('button', { name: '退出登录' }).click();
    await waitForHash(second, '#/login');
    await waitForHash(first, '#/login');
    await first.locator('.loginCard').waitFor();
  });

  it('shows a kick that two pages receive at the same moment once', async () => {
    const first = await client.newPage();
    await signIn(client, first, 'agent02');
    const second = await client.pageBeside(first);
    await second.goto(`${client.url}/#/workbench`);
    const pages = [first, second];
    for (const page of pages)
      await expect.poll(() => page.locator('.topFigureConnection').textContent()).toMatch(/^已连接/);

    const message = '账号已被管理员强制下线，请重新登录';
    await client.control('realtime/push', {
      frame: { type: 'auth.kicked', data: { clientGroup: 'desktop', message } },
    });
    for (const page of pages) await waitForHash(page, '#/login');
    const notices = () => Promise.all(pages.map((page) => page.getByText(message).count()));
    await expect.poll(async () => (await notices()).reduce((sum, count) => sum + count, 0)).toBeGreaterThan(0);
    // Both pages have decided once no notice lock is being asked for any more.
    await expect.poll(() => first.evaluate(async () => (await navigator.locks.query()).pending?.length)).toBe(0);
    expect((await notices()).sort()).toEqual([0, 1]);
  });

  it('shows the badges: "99+" above 99, the flat count where the menu has none, nothing for 0', async () => {
    // Without advertised commands every read goes over REST, where the answer is scripted.
    await client.control('realtime/capabilities', { capabilities: [] });
    await client.control('overrides', {
      path: '/api/ondaro/workbench/bootstrap',
      envelope: {
        ok: true,
        data: {
          stats: { visitors: 7, bots: 0, queue: 2, activeConv: 1, onlineAgents: 3, totalAgents: 6 },
          badges: { menu: { workbench: 120, tickets: 0 }, offlineUnreadCount: 3, ticketOpenCount: 5 },
          presence: [{ id: 'a-1002', name: '周宁', status: 'online', active: 4 }],
        },
      },
    });
    const page = await client.newPage();
    await signIn(client, page, 'agent02');
    await client.control('realtime/push', { frame: { type: 'ticket.updated', data: {} } });
    await expect.poll(() => railBadge(page, '会话').allTextContents()).toEqual(['99+']);
    expect(await railBadge(page, '留言').allTextContents()).toEqual(['3']);
    expect(await railBadge(page, '工单').count()).toBe(0);
    await expect
      .poll(() => page.locator('.topFigure').allTextContents())
      .toEqual([expect.stringMatching(/^已连接/), '访问中7', '我的会话4', '排队中2', '在线客服3/6']);
  });

  it('colours the latency by its level and reads 离线 when the socket drops', async () => {
    const page = await client.newPage();
    // The test answers the heartbeat itself, on a page clock that moves only when told: each latency is exact.
    // Each ping with the page-clock time it went out at.
    const pings: Array<{ requestId: string; sentAt: number }> = [];
    let toPage: ((frame: object) => void) | undefined;
    await page.routeWebSocket(/\/ws\/agent/, (socket) => {
      const server = socket.connectToServer();
      socket.onMessage((message) => {
        const frame = JSON.parse(String(message)) as ReceivedFrame;
        if (frame.type === 'latency.ping') {
          pings.push({ requestId: frame.requestId!, sentAt: Number(frame.payload?.clientSentAt) });
        } else server.send(message);
      });
      toPage = (frame) => socket.send(JSON.stringify(frame));
    });
    await page.clock.install();
    await page.goto(`${client.url}/#/login`);
    await page.getByText('账号密码登录').click();
    await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill('agent03');
    await page.getByPlaceholder('请输入密码').fill(DEMO_PASSWORD);
    await page.clock.pauseAt(Date.now() + 60000);
    await page.locator('button[type=submit]').click();
    await page.locator('.agentShell').waitFor();

    const connection = page.locator('.topFigureConnection');
    const latency = () =>
      connection.locator('.topLatency').evaluate((element) => [element.textContent, getComputedStyle(element).color]);
    // The time since the ping is read on the page's clock: a frame's wait in flight when the ping
    // went out has moved it by part of a frame only.
    const answerPing = async (afterMs: number) => {
      await expect.poll(() => pings.length).toBe(1);
      const ping = pings.pop()!;
      const sincePing = (await page.evaluate(() => Date.now())) - ping.sentAt;
      await page.clock.fastForward(afterMs - sincePing);
      toPage!({ type: 'latency.pong', requestId: ping.requestId, data: {} });
    };

    // The shell renders a store's change on the next frame, and the page's clock stands still:
    // each read lets a frame's worth of time pass first.
    const afterFrame =
      <T>(read: () => Promise<T>) =>
      async () => {
        await page.clock.runFor(20);
        return read();
      };

    await expect.poll(afterFrame(() => connection.textContent())).toBe('已连接检测中');
    await answerPing(350);
    await expect.poll(afterFrame(latency)).toEqual(['350ms', 'rgb(247, 144, 9)']);
    await page.clock.fastForward(10000 - 350);
    await answerPing(500);
    await expect.poll(afterFrame(latency)).toEqual(['500ms', 'rgb(240, 68, 56)']);
    await page.clock.fastForward(10000 - 500);
    await answerPing(199);
    await expect.poll(afterFrame(latency)).toEqual(['199ms', 'rgb(18, 183, 106)']);

    await client.control('realtime/drop', {});
    await expect.poll(afterFrame(() => connection.textContent())).toBe('离线');
    expect(await connection.locator('.topConnectionIcon').evaluate((element) => getComputedStyle(element).color)).toBe(
      'rgb(240, 68, 56)',
    );
  });

  it('sends a status chosen in the profile menu to the server once', async () => {
    const page = await client.newPage();
    await signIn(client, page, 'owner01');
    await client.control('requests', undefined, 'DELETE');
    await client.control('realtime/received', undefined, 'DELETE');
    await page.getByRole('button', { name: '客服账号：林晓' }).click();
    await page.locator('.ant-dropdown-menu-item', { hasText: '忙碌' }).click();
    await expect
      .poll(async () => JSON.parse((await page.evaluate(() => localStorage.getItem('agent-profile')))!).status)
      .toBe('busy');
    const frames = await client.control<ReceivedFrame[]>('realtime/received', undefined, 'GET');
    const requests = await client.control<RequestRecord[]>('requests', undefined, 'GET');
    const changes = [
      ...frames.filter((frame) => frame.type === 'agent.status.set'),
      ...requests.filter((request) => request.method === 'PATCH' && request.path.endsWith('/status')),
    ];
    expect(changes).toHaveLength(1);
  });

  it('signs out after confirmation: beacon, cleared sign-in, kept device id and remembered password', async () => {
    const page = await client.newPage();
    await page.goto(`${client.url}/#/login`);
    await page.getByText('账号密码登录').click();
    await page.getByPlaceholder('账号 / 邮箱 / 手机号').fill('agent04');
    await page.getByPlaceholder('请输入密码').fill(DEMO_PASSWORD);
    await page.getByText('记住密码').click();
    await page.locator('button[type=submit]').click();
    await page.locator('.agentShell').waitFor();
    const deviceId = await page.evaluate(() => localStorage.getItem('agent-desktop-device-id'));

    await page.locator('.railTool[aria-label="退出登录"]').click();
    const dialog = page.getByRole('dialog');
    await expect.poll(() => dialog.textContent()).toContain('确认退出登录？');
    expect(await dialog.textContent()).toContain('退出后将断开当前客服工作台，需要重新登录后继续接待。');
    await dialog.getByRole('button', { name: '取消' }).click();
    expect(await hashOf(page)).toBe('#/workbench');

    await page.locator('.railTool[aria-label="退出登录"]').click();
    await page.getByRole('dialog').getByRole('button', { name: '退出登录' }).click();
    await waitForHash(page, '#/login');
    await expect
      .poll(() => client.control<{ agentId: string; reason: string }[]>('disconnects', undefined, 'GET'))
      .toEqual([expect.objectContaining({ agentId: 'a-1004', reason: 'logout' })]);
    const stored = await page.evaluate(() => ({
      token: localStorage.getItem('agent-token'),
      profile: localStorage.getItem('agent-profile'),
      deviceId: localStorage.getItem('agent-desktop-device-id'),
    }));
    expect(stored).toEqual({ token: null, profile: null, deviceId });
    await page.getByText('账号密码登录').click();
    await expect.poll(() => page.getByPlaceholder('账号 / 邮箱 / 手机号').inputValue()).toBe('agent04');
  });

  it('opens the system inbox from the bell and leads an unknown path back to the workbench', async () => {
    const page = await client.newPage();
    await signIn(client, page, 'owner01');
    const bell = page.getByRole('button', { name: '系统消息', exact: true });
    await expect.poll(() => bell.locator('.ant-badge-count').count()).toBe(1);
    await page.evaluate(() => (window.location.hash = '#/nowhere'));
    await page.getByText('工作台页面正在恢复').waitFor();
    await waitForHash(page, '#/workbench');
    await page.locator('.railItem', { hasText: '报表' }).click();
    await bell.click();
    expect(await hashOf(page)).toBe('#/workbench?tab=mine&systemInbox=system%3Amessages&openSystemInbox=1');
    await expect.poll(() => bell.locator('.ant-badge-count').count()).toBe(0);
  });

  it('opens the back office for an owner in a tab of its own, with a fresh ticket', async () => {
    const page = await client.newPage();
    await page
      .context()
      .route('https://admin.velmora.cn/**', (route) =>
        route.fulfill({ contentType: 'text/html', body: '<title>back office</title>' }),
      );
    await signIn(client, page, 'owner01');
    const [tab] = await Promise.all([
      page.context().waitForEvent('page'),
      page.getByRole('button', { name: '前往商户后台' }).click(),
    ]);
    await tab.waitForURL(/auth\/sso/);
    expect(tab.url()).toMatch(/^https:\/\/admin\.velmora\.cn\/auth\/sso#loginTicket=[A-Za-z0-9_-]{43}$/);
    expect(await tab.evaluate(() => window.opener)).toBeNull();
  });

  it('shows neither owner entry to a member', async () => {
    const page = await client.newPage();
    await signIn(client, page, 'agent02');
    expect(await page.getByRole('button', { name: '前往商户后台' }).count()).toBe(0);
    expect(await page.getByRole('button', { name: '打开Velmora客服' }).count()).toBe(0);
  });
});
