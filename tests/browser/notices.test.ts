// @vitest-environment node
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient, type BuiltClient } from '../support/builtClient';
import { noticeOpenings, notices, PAGE_PROBES, soundsPlayed } from '../support/noticeProbes';
import { conversationOfAgent02 } from '../support/agentConversations';

interface MessageView {
  id: string;
  conversationId: string;
}

async function signedInOn(client: BuiltClient, path: string): Promise<Page> {
  const page = await client.newPage();
  await page.addInitScript(PAGE_PROBES);
  await signIn(client, page, 'agent02', `${path}`);
  await page.locator('.agentShell').waitFor();
  await expect.poll(() => page.locator('.topFigureConnection').textContent()).toMatch(/^已连接/);
  // A gesture lets the page's audio start.
  await page.mouse.click(700, 450);
  return page;
}

describe.skipIf(!builtClientPort)('notices in a browser', () => {
  const client = useBuiltClient();

  it.each([
    ['the workbench with another conversation open', (open: string) => `/workbench?tab=mine&conversationId=${open}`],
    ['another page', () => '/reports'],
  ])(
    'a visitor message on %s raises one notice with its sound; the same message again raises none',
    async (_name, path) => {
      const open = (await conversationOfAgent02(client, '已打开的访客')).id;
      const conversationId = (await conversationOfAgent02(client, '测试访客')).id;
      const page = await signedInOn(client, path(open));
      const message = await client.control<MessageView>(`conversations/${conversationId}/visitor-message`, {
        content: '请问  现在\n还有货吗？',
      });
      await notices(page).waitFor();
      await expect(notices(page).textContent()).resolves.toContain('收到新消息');
      await expect(notices(page).textContent()).resolves.toContain('：请问 现在 还有货吗？');
      await expect.poll(() => soundsPlayed(page)).toBe(1);

      // The notice closes itself after its five seconds (a click on its close button could race that).
      await notices(page).waitFor({ state: 'detached', timeout: 20_000 });
      await client.control('realtime/push', {
        frame: {
          type: 'message.new',
          conversationId,
          data: { ...message, conversationId, senderType: 'visitor' },
          emittedAt: new Date().toISOString(),
        },
      });
      // A later message of the same conversation shows that the duplicate went through the page first.
      await client.control(`conversations/${conversationId}/visitor-message`, { content: '在吗' });
      await expect.poll(() => notices(page).textContent()).toContain('在吗');
      expect(await noticeOpenings(page)).toEqual([
        expect.stringContaining('还有货吗'),
        expect.stringContaining('在吗'),
      ]);
      await expect.poll(() => soundsPlayed(page)).toBe(2);
      expect(await notices(page).count()).toBe(1);
    },
  );

  it('plays the built-in file of "auto" and of every message preset, never the fallback chime', async () => {
    // Each file's length tells which one played.
    const selections: Array<[string, number]> = [
      ['auto', 0.7],
      ['default', 0.7],
      ['soft-dingdong', 0.82],
      ['bright-double', 0.63],
      ['soft-ping', 0.43],
      ['message-bell', 0.79],
    ];
    const conversationId = (await conversationOfAgent02(client, '提示音访客')).id;
    const page = await signedInOn(client, '/reports');
    for (const [selection] of selections) {
      await page.evaluate((message) => {
        localStorage.setItem('ondaro:notice-sound-selections:v1', JSON.stringify({ message }));
      }, selection);
      const before = await soundsPlayed(page);
      await client.control(`conversations/${conversationId}/visitor-message`, { content: selection });
      await expect.poll(() => soundsPlayed(page)).toBe(before + 1);
    }
    const played = await page.evaluate(() => (window as unknown as { __noticeSounds: unknown }).__noticeSounds);
    expect(played).toMatchObject({ chimeNotes: 0, durations: selections.map(([, length]) => length) });
  });

  it('shows an in-app notice with its five-second strip, and a click opens the conversation', async () => {
    const conversationId = (await conversationOfAgent02(client, '进度访客')).id;
    const page = await signedInOn(client, '/reports');
    await client.control(`conversations/${conversationId}/visitor-message`, { content: '你好' });
    const strip = page.locator('.ondaro-message-notice-progressBar');
    await strip.waitFor();
    const look = await strip.evaluate((element) => {
      const style = getComputedStyle(element);
      const card = element.closest('.ondaro-message-notice')!.getBoundingClientRect();
      const bar = element.getBoundingClientRect();
      return {
        name: style.animationName,
        duration: style.animationDuration,
        timing: style.animationTimingFunction,
        height: bar.height,
        atBottom: Math.round(card.bottom - bar.bottom),
        cardWidth: card.width,
        right: Math.round(window.innerWidth - card.right),
      };
    });
    expect(look).toMatchObject({ name: 'ondaro-message-notice-progress', duration: '5s', timing: 'linear', height: 3 });
    expect(look.atBottom).toBeLessThanOrEqual(1);
    expect(look.cardWidth).toBe(320);
    expect(look.right).toBeLessThan(48);
    await notices(page).click();
    await expect
      .poll(() => page.evaluate(() => window.location.hash))
      .toContain(`conversationId=${encodeURIComponent(conversationId)}`);
    await notices(page).waitFor({ state: 'detached' });
  });

  it('signing out removes the notices before the session ends', async () => {
    const conversationId = (await conversationOfAgent02(client, '退出访客')).id;
    const page = await signedInOn(client, '/reports');
    await client.control(`conversations/${conversationId}/visitor-message`, { content: '还在吗' });
    await notices(page).waitFor();
    await page.getByRole('button', { name: '退出登录' }).click();
    await page.getByRole('dialog').getByRole('button', { name: '退出登录' }).click();
    await page.locator('.loginCard').waitFor();
    // Gone, or on its way out: the widget lets a closed notice fade (its own timer is 5 s away).
    const leftOver = await notices(page).evaluateAll((found) =>
      found.filter((notice) => !notice.closest('[class*="ant-notification-fade-leave"]')),
    );
    expect(leftOver).toHaveLength(0);
  });
});
