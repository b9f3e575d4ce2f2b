import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { DesktopApp, waitFor } from './support/desktopApp';
import { serverSuite, signInByPassword } from './support/serverSuite';
import { activate, clipboardContent, pressKey, windowTitled } from './support/x11';

// The program embeds the web client built against VELMORA_TEST_API_PORT; the test server runs there.
const port = process.env.VELMORA_TEST_API_PORT;
// A made-up name that only the test build's guard lets stand for the test server (VELMORA_TEST_HOOKS).
const IMAGE_HOST = 'media.velmora.test';
const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];

/** A PNG's width and height from its header chunk. */
const pngSize = (png: Buffer) => ({ width: png.readUInt32BE(16), height: png.readUInt32BE(20) });

const toast = (page: Page, text: string) => page.locator('.ant-message-notice', { hasText: text }).waitFor();

async function openImageMenu(page: Page, item: '复制图片' | '另存为'): Promise<void> {
  await page.locator('.bubble .imageBubble').click({ button: 'right' });
  await page.locator('.messageContextMenuPopup').getByText(item).click();
}

describe.skipIf(!port)('chat images in the desktop program', () => {
  const suite = serverSuite(port!);

  it("copies an image message to the X clipboard and saves the server's bytes where the dialog says", async () => {
    const served = Buffer.from(await (await fetch(`${suite.server.url}/uploads/demo/filter.png`)).arrayBuffer());
    const data = await suite.control<{ id: string; visitorId: string }>('visitors/arrive', { name: '桌面图片访客' });
    await suite.control(`conversations/${data.id}/assign`, { agentId: 'a-1002' });
    const url = `http://${IMAGE_HOST}:${port}/uploads/demo/filter.png`;
    const attachment = { id: 'f-desk-1', name: 'filter.png', mimeType: 'image/png', size: served.length, url };
    await suite.control(`conversations/${data.id}/visitor-message`, {
      messageType: 'image',
      attachments: [attachment],
    });

    const app = await DesktopApp.start(suite.profile, { env: { VELMORA_TEST_IMAGE_HOST: `${IMAGE_HOST}:${port}` } });
    const page = await app.mainPage();
    await signInByPassword(page, 'agent02');
    await page.locator(`.sidePanel [data-list-key="visitor:${data.visitorId}"]`).click();

    await openImageMenu(page, '复制图片');
    await toast(page, '图片已复制');
    // The shell decodes the image and puts it on the clipboard; X clients read it back as PNG.
    const copied = clipboardContent('image/png');
    expect([...copied.subarray(0, 8)]).toEqual(PNG_SIGNATURE);
    expect(pngSize(copied)).toEqual(pngSize(served));

    // The dialog offers the suggested name in the agent's pictures folder, else the home folder
    // (this fresh profile has none), never the program's working folder.
    const home = suite.profile.env.HOME!;
    await openImageMenu(page, '另存为');
    activate(await waitFor(() => windowTitled('图片另存为'), 'the save dialog'));
    pressKey('Return');
    await toast(page, '图片已保存');
    // The suggested name keeps its own extension, whatever the dialog's filter lists first.
    const saved = fs.readdirSync(home);
    expect(saved).toEqual(['filter.png']);
    expect(fs.readFileSync(path.join(home, saved[0]!)).equals(served)).toBe(true);
  });
});
