import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { showSettingsTab, shownTabPane } from '../support/settingsPage';
import { pcmWav } from '../support/wavFile';
import { DesktopApp, waitFor, type Profile } from './support/desktopApp';
import { serverSuite, signInByPassword } from './support/serverSuite';
import { startNullSink, stopSessionServices } from './support/sessionServices';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;

/** A quarter second of a 660 Hz tone. */
const toneWav = () =>
  pcmWav(Array.from({ length: 2000 }, (_, i) => Math.round(8000 * Math.sin((2 * Math.PI * 660 * i) / 8000))));

/**
 * Puts a paplay before the real one on the program's PATH: it plays the file it is given into the
 * profile's null sink and notes the real player's exit status with the file. Returns the plays so far.
 */
function recordPlays(profile: Profile): () => string[] {
  const folder = path.join(profile.root, 'bin');
  const log = path.join(profile.root, 'plays.log');
  fs.mkdirSync(folder, { mode: 0o700 });
  const script = [
    '#!/bin/sh',
    'for last; do :; done',
    '/usr/bin/paplay "$@"',
    'status=$?',
    `printf '%s %s\\n' "$status" "$last" >> '${log}'`,
    'exit "$status"',
  ];
  fs.writeFileSync(path.join(folder, 'paplay'), `${script.join('\n')}\n`, { mode: 0o700 });
  profile.env.PATH = `${folder}:${profile.env.PATH ?? ''}`;
  return () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
}

const toast = (page: Page, text: string) => page.locator('.ant-message-notice', { hasText: text }).waitFor();
const queueSelection = (page: Page) =>
  page.locator('div.ant-select[aria-label="进入排队提示音"] .ant-select-selection-item');
// The rows run 新客户进线, 客户消息, 进入排队.
const queuePlay = (page: Page) => shownTabPane(page).getByRole('button', { name: '试听' }).nth(2);

/** Presses 试听 and waits until the shell's player has played a file. */
async function playQueueSound(page: Page, plays: () => string[]): Promise<void> {
  const before = plays().length;
  await queuePlay(page).click();
  await waitFor(() => plays().length > before, 'the play');
}

describe.skipIf(!port)('a custom notice sound in the desktop program', () => {
  const suite = serverSuite(port!);
  afterEach(stopSessionServices);

  it('is stored by the shell once the server took the save, played through it, and still chosen after a reload', async () => {
    const { profile } = suite;
    await startNullSink(profile);
    const plays = recordPlays(profile);
    const sound = toneWav();
    const stored = path.join(profile.dataDir, 'sounds', 'queue.wav');

    const app = await DesktopApp.start(profile);
    const page = await app.mainPage();
    await signInByPassword(page, 'agent02');
    await showSettingsTab(page, '消息通知');
    await shownTabPane(page)
      .locator('input[type=file]')
      .nth(2)
      .setInputFiles({ name: 'ding.wav', mimeType: 'audio/wav', buffer: sound });
    await queueSelection(page).filter({ hasText: '自定义：ding.wav' }).waitFor();
    expect(fs.existsSync(stored)).toBe(false);
    await page.getByRole('button', { name: '保存' }).click();
    await toast(page, '通知设置已保存');
    expect(fs.readFileSync(stored).equals(sound)).toBe(true);

    await playQueueSound(page, plays);
    expect(plays()).toEqual([`0 ${stored}`]);

    await page.reload();
    await showSettingsTab(page, '消息通知');
    await queueSelection(page).filter({ hasText: '自定义：ding.wav' }).waitFor();
    await playQueueSound(page, plays);
    expect(plays()).toEqual([`0 ${stored}`, `0 ${stored}`]);
  });
});
