// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient } from '../support/builtClient';
import {
  DRAFT,
  FAILED,
  OWNER,
  PICTURE,
  draftPicture,
  editor,
  expectWorkKept,
  keptFiles,
  leaveWorkUnsent,
  openByName,
  openRow,
  pickPicture,
  railButton,
  retryAndCount,
  sendMark,
  serverPictures,
  type SendFault,
} from '../support/unsentWork';

const WAIT = { timeout: 15_000 };

describe.skipIf(!builtClientPort)('nothing the agent writes is lost', () => {
  const client = useBuiltClient();

  it.each<[string, SendFault]>([
    ['failed', 'failed'],
    ['stayed unconfirmed', 'unknown'],
  ])(
    'keeps a draft and a send that %s across leaving the workbench and a reload; the retry stores the text once',
    async (_name, fault) => {
      const page = await client.newPage();
      await signIn(client, page, OWNER.account, '/workbench');
      const left = await leaveWorkUnsent(page, client.url, fault);

      await railButton(page, '访客').click();
      await page.locator('.sidePanel').waitFor({ state: 'detached', ...WAIT });
      await railButton(page, '会话').click();
      await expectWorkKept(page, left);

      await page.reload();
      await expectWorkKept(page, left);

      await retryAndCount(page, client.url, left);
      // Sent: the next load shows the server's copy alone, and the draft is still there.
      await page.reload();
      await openByName(page, left.failed);
      await expect.poll(() => page.locator('.chatBodyFrame').getByText(FAILED).count(), WAIT).toBe(1);
      expect(await sendMark(page, fault).count()).toBe(0);
      await openByName(page, left.drafted);
      await expect.poll(() => editor(page).textContent(), WAIT).toBe(DRAFT);
    },
  );

  it('keeps a picture picked into a draft across a reload, shows it again and sends its bytes', async () => {
    const page = await client.newPage();
    await signIn(client, page, OWNER.account, '/workbench');
    const drafted = await openRow(page, 0);
    await editor(page).click();
    await page.keyboard.type('见图');
    await pickPicture(page);
    await expect.poll(() => keptFiles(page), WAIT).toBe(1);

    await page.reload();
    await openByName(page, drafted);
    await expect.poll(() => editor(page).textContent(), WAIT).toBe('见图');
    // A new preview of the kept bytes.
    await expect
      .poll(() => draftPicture(page).evaluate((image: HTMLImageElement) => image.complete && image.naturalWidth), WAIT)
      .toBe(1);
    expect(await draftPicture(page).getAttribute('src')).toMatch(/^blob:/);

    await editor(page).click();
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await expect.poll(() => serverPictures(client.url), WAIT).toEqual([PICTURE.buffer.length]);
    await expect.poll(() => keptFiles(page), WAIT).toBe(0);
  });

  it('keeps the picture of a send whose upload failed across a reload; the retry uploads it and sends it once', async () => {
    const page = await client.newPage();
    await signIn(client, page, OWNER.account, '/workbench');
    const failed = await openRow(page, 1);
    await client.control('overrides', {
      method: 'POST',
      path: '/api/uploads/signatures',
      status: 503,
      envelope: { ok: false, code: 'UPLOAD_BUSY', message: '上传服务繁忙' },
      times: 1,
    });
    await editor(page).click();
    await pickPicture(page);
    await page.keyboard.press('Enter');
    await sendMark(page, 'failed').waitFor(WAIT);
    await expect.poll(() => keptFiles(page), WAIT).toBe(1);

    await page.reload();
    await openByName(page, failed);
    await sendMark(page, 'failed').click(WAIT);
    await sendMark(page, 'failed').waitFor({ state: 'detached', ...WAIT });
    await expect.poll(() => serverPictures(client.url), WAIT).toEqual([PICTURE.buffer.length]);
    await expect.poll(() => keptFiles(page), WAIT).toBe(0);
  });

  it('lets the agent remove a failed send instead, for good', async () => {
    const page = await client.newPage();
    await signIn(client, page, OWNER.account, '/workbench');
    const left = await leaveWorkUnsent(page, client.url);
    await page.locator('.chatBodyFrame .bubble', { hasText: FAILED }).click({ button: 'right' });
    await page.getByRole('menuitem', { name: '删除消息' }).click(WAIT);
    await page
      .locator('.chatBodyFrame')
      .getByText(FAILED)
      .waitFor({ state: 'detached', ...WAIT });
    await page.reload();
    await openByName(page, left.failed);
    await page.locator('.chatBodyFrame .bubble').first().waitFor(WAIT);
    expect(await page.locator('.chatBodyFrame').getByText(FAILED).count()).toBe(0);
    await openByName(page, left.drafted);
    await expect.poll(() => editor(page).textContent(), WAIT).toBe(DRAFT);
  });

  it('forgets every draft and unsent send at sign-out', async () => {
    const page = await client.newPage();
    await signIn(client, page, OWNER.account, '/workbench');
    await openRow(page, 0);
    await editor(page).click();
    await page.keyboard.type(DRAFT);
    await pickPicture(page);
    const kept = () => page.evaluate(() => localStorage.getItem('ondaro:unsent-work'));
    await expect.poll(kept, WAIT).toContain(DRAFT);
    await expect.poll(() => keptFiles(page), WAIT).toBe(1);
    await page.getByRole('button', { name: '退出登录' }).click(WAIT);
    await page.getByRole('dialog').getByRole('button', { name: '退出登录' }).click(WAIT);
    await page.locator('.loginCard').waitFor(WAIT);
    await expect.poll(kept, WAIT).toBeNull();
    await expect.poll(() => keptFiles(page), WAIT).toBe(0);
  });
});
