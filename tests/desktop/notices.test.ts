import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { DesktopApp, readDiagnostics, useFreshProfile, waitFor } from './support/desktopApp';
import './support/pageGlobal';
import { startFakeNotifications, startNullSink, startSessionBus, stopSessionServices } from './support/sessionServices';
import { isViewable, managedWindow, requestClose } from './support/x11';

const profile = useFreshProfile();
afterEach(stopSessionServices);

const SCOPE = 'm-1:a-1:fp';
const sounds = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../resources/sounds');

/** The command's answer, or {error} with the rejection's text. */
function call(page: Page, command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  return page.evaluate(
    ([name, values]) => window.__NIMBREL_INTERNALS__!.invoke(name, values).catch((error: unknown) => ({ error })),
    [command, args] as const,
  );
}

/** Records the payloads of "notification:open-conversation" in window.__opens. */
async function listenForOpens(page: Page): Promise<void> {
  await page.evaluate(async () => {
    const internals = window.__NIMBREL_INTERNALS__!;
    const opens: unknown[] = [];
    (window as unknown as { __opens: unknown[] }).__opens = opens;
    const handler = internals.transformCallback((message) => opens.push((message as { payload: unknown }).payload));
    await internals.invoke('plugin:event|listen', { event: 'notification:open-conversation', handler });
  });
}

const opens = (page: Page) => page.evaluate(() => (window as unknown as { __opens: unknown[] }).__opens);
const events = (prefix: string) => readDiagnostics(profile).filter((line) => line.event.startsWith(prefix));

describe('desktop notices', () => {
  it('shows a conversation toast whose click brings the hidden window back and opens the conversation', async () => {
    await startSessionBus(profile);
    const server = await startFakeNotifications(profile);
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    const window = await waitFor(() => managedWindow(app.pid), 'the main window to be managed');
    await listenForOpens(page);

    // A toast of an earlier sign-in: its click is refused.
    expect(await call(page, 'notify', { title: '旧的', conversationId: 'c-0', notificationScope: 'old' })).toBeNull();
    expect(await call(page, 'set_notification_open_scope', { notificationScope: SCOPE })).toBeNull();
    const expiresAtMs = Date.now() + 30_000;
    const notice = { title: '新消息', body: '<b>你好</b> & 再见', conversationId: ' c-1 ', notificationScope: SCOPE };
    expect(await call(page, 'notify', { ...notice, expiresAtMs })).toBeNull();
    expect(await call(page, 'notify', { ...notice, expiresAtMs: 1 })).toBeNull();
    expect(await call(page, 'notify', { ...notice, conversationId: ' ' })).toEqual({
      error: 'Windows 会话通知缺少 conversationId 或 notificationScope',
    });

    const notifies = server.calls().filter((entry) => entry.method === 'Notify');
    const [old, fresh] = notifies;
    if (!old || !fresh) throw new Error('two notifications expected');
    expect(notifies.map(({ summary, body, actions }) => ({ summary, body, actions }))).toEqual([
      { summary: '旧的', body: '', actions: ['default', '打开'] },
      { summary: '新消息', body: '&lt;b&gt;你好&lt;/b&gt; &amp; 再见', actions: ['default', '打开'] },
    ]);
    // Whose toast it is, and silence: the notice sounds play apart from the toasts.
    expect(fresh.hints).toEqual({
      category: 'im.received',
      'suppress-sound': true,
      'desktop-entry': 'com.Velmora.sefaro.agent',
      'image-data': { width: 32, height: 32, rowstride: 128, alpha: true, bits: 8, channels: 4, bytes: 4096 },
    });
    expect(fresh.timeout).toBeGreaterThan(25_000);
    expect(fresh.timeout).toBeLessThanOrEqual(30_000);
    const submitted = events('notification.windows_native_submitted').map((line) => line.detail);
    expect(submitted[1]).toEqual({
      conversationId: ' c-1 ',
      expiresAtMs,
      tag: expect.stringMatching(/^[0-9a-f]{16}$/),
    });
    expect(events('notification.windows_stale_skipped').map((line) => line.detail)).toEqual([
      { conversationId: ' c-1 ' },
    ]);

    server.invokeAction(old.id, 'default');
    await waitFor(() => events('notification.open_ignored_inactive_session').length === 1, 'the refused click');

    requestClose(window);
    await waitFor(() => !isViewable(window), 'the main window to hide');
    server.invokeAction(fresh.id, 'default');
    await waitFor(() => isViewable(window), 'the main window to come back');
    await waitFor(async () => (await opens(page)).length === 1, 'the open event');
    expect(await opens(page)).toEqual([{ conversationId: 'c-1', notificationScope: SCOPE, activationId: 1 }]);
    expect(await call(page, 'get_pending_notification_open')).toEqual({
      conversationId: 'c-1',
      notificationScope: SCOPE,
      activationId: 1,
    });
    expect(events('notification.open').map((line) => line.event)).toEqual([
      'notification.open_ignored_inactive_session',
      'notification.open_restore',
      'notification.open_emitted',
    ]);

    // Our own timer closes a toast when its notice expires.
    const closes = () =>
      server
        .calls()
        .filter((entry) => entry.method === 'CloseNotification')
        .map((entry) => entry.id);
    expect(await call(page, 'notify', { ...notice, conversationId: 'c-2', expiresAtMs: Date.now() + 1000 })).toBeNull();
    const expiring = server.calls().filter((entry) => entry.method === 'Notify')[2];
    if (!expiring) throw new Error('a third notification expected');
    await waitFor(() => closes().length === 1, 'the expired notification to close');
    expect(closes()).toEqual([expiring.id]);

    // Clearing the conversation closes its toast; clearing all closes the rest.
    expect(await call(page, 'clear_conversation_notifications', { conversationId: 'c-1' })).toBeNull();
    expect(await call(page, 'clear_message_notifications')).toBeNull();
    await waitFor(() => closes().length === 3, 'the notifications to close');
    expect(closes()).toEqual([expiring.id, fresh.id, old.id]);
    // An orderly end while a toast's expiry timer still runs.
    expect(await call(page, 'notify', { ...notice, expiresAtMs: Date.now() + 30_000 })).toBeNull();
    expect((await app.stop()).code).toBe(0);
  });

  it('sends the body as it is to a server that reads no markup', async () => {
    await startSessionBus(profile);
    const server = await startFakeNotifications(profile, { markup: false });
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    expect(await call(page, 'set_notification_open_scope', { notificationScope: SCOPE })).toBeNull();
    const notice = { title: '新消息', body: '<b>你好</b> & 再见', conversationId: 'c-1', notificationScope: SCOPE };
    expect(await call(page, 'notify', notice)).toBeNull();
    const [toast] = server.calls().filter((entry) => entry.method === 'Notify');
    expect(toast?.body).toBe('<b>你好</b> & 再见');
  });

  it('plays notice sounds into a null sink for their whole length and keeps custom sounds', async () => {
    await startNullSink(profile);
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();

    const timed = async (args: Record<string, unknown>) => {
      const started = Date.now();
      const answer = await call(page, 'play_notice_sound', args);
      return { answer, elapsed: Date.now() - started };
    };
    // new-visitor.wav lasts 1.635 s.
    const builtin = await timed({ kind: 'newVisitor', preset: 'default' });
    expect(builtin.answer).toBeNull();
    expect(builtin.elapsed).toBeGreaterThanOrEqual(1635);
    expect(await call(page, 'play_notice_sound', { kind: 'message', preset: 'queue-chime' })).toEqual({
      error: '不支持的提示音选项',
    });
    expect(await call(page, 'play_notice_sound', { kind: 'queue', preset: 'custom' })).toEqual({
      error: '所选提示音文件不可用或播放失败',
    });

    const custom = [...fs.readFileSync(path.join(sounds, 'soft-ping.wav'))];
    expect(await call(page, 'save_notice_sound', { kind: 'queue', data: custom })).toBeNull();
    expect(fs.readdirSync(path.join(profile.dataDir, 'sounds'))).toEqual(['queue.wav']);
    const played = await timed({ kind: 'queue', preset: 'custom' });
    expect(played.answer).toBeNull();
    expect(played.elapsed).toBeGreaterThanOrEqual(430);
    expect(await call(page, 'save_notice_sound', { kind: 'queue', data: [1, 2, 3] })).toEqual({
      error: '仅支持有效的 MP3 或 WAV 提示音文件',
    });
    expect(await call(page, 'reset_notice_sound', { kind: 'queue' })).toBeNull();
    expect(fs.readdirSync(path.join(profile.dataDir, 'sounds'))).toEqual([]);
    // Preset and custom modes answer null only when the player ended with success: every play
    // went through the null sink. The built-in sounds lie where the program looks (the folder
    // above bin/), so nothing failed on the way.
    expect(events('notice_sound.')).toEqual([]);
  });

  it('answers the bus error for a toast without a session bus, and speaks notice texts', async () => {
    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    // The bus's own text: its message and, in parentheses, the error's name.
    const answer = (await call(page, 'notify', { title: 't', conversationId: 'c', notificationScope: SCOPE })) as {
      error: string;
    };
    expect(answer.error).toMatch(/^.+ \(org\.freedesktop\.DBus\.Error\.[A-Za-z.]+\)$/);
    expect(events('notification.windows_native_failed').map((line) => line.detail)).toEqual([
      { conversationId: 'c', error: answer.error },
    ]);
    expect(await call(page, 'speak_notice', { text: ' \u3000\n' })).toBeNull();
    expect(await call(page, 'speak_notice', { text: '  有新的访客 "$(exit 3)"; ' })).toBeNull();
    expect(await call(page, 'speak_notice', {})).toEqual({
      error: 'invalid args `text` for command `speak_notice`: command speak_notice missing required key text',
    });
  });
});
