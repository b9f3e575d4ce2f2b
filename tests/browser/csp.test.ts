// @vitest-environment node
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { builtClientPort, signIn, useBuiltClient } from '../support/builtClient';
import { INJECTIONS, inject, startForeignOrigin, type ForeignOrigin } from '../support/foreignOrigin';

interface Violation {
  blockedURI: string;
  effectiveDirective: string;
}

declare global {
  interface Window {
    __violations?: Violation[];
  }
}

/** Keeps every violation the page reports, from before its own scripts run. */
async function recordViolations(page: Page): Promise<void> {
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__violations!.push({ blockedURI: event.blockedURI, effectiveDirective: event.effectiveDirective });
    });
  });
}

const violationsOf = (page: Page) => page.evaluate(() => window.__violations ?? []);
const marked = (page: Page, marker: string) =>
  page.evaluate((name) => (window as unknown as Record<string, unknown>)[name] === true, marker);

describe.skipIf(!builtClientPort)('content security policy of the built pages', () => {
  const client = useBuiltClient();
  let foreign: ForeignOrigin;

  beforeAll(async () => {
    foreign = await startForeignOrigin();
  });
  afterAll(async () => {
    await foreign?.close();
  });

  it.each(['index.html', 'tray-menu.html'])('%s carries the policy that the shell embeds', async (file) => {
    const policy = readFileSync(resolve(client.webRoot, 'content-security-policy.txt'), 'utf8');
    const page = await client.newPage();
    await page.goto(`${client.url}/${file}`);
    const elements = await page.evaluate(() =>
      Array.from(document.querySelectorAll('meta[http-equiv="Content-Security-Policy"]'), (meta) =>
        meta.getAttribute('content'),
      ),
    );
    expect(elements).toEqual([policy]);
    const { host } = new URL(client.url);
    expect(policy).toContain(`connect-src 'self' http://${host} ws://${host} https: blob:`);
  });

  it.each(INJECTIONS)('does not run $name, and the page reports it', async ({ name, blocked, marker }) => {
    // The same injection runs on a page without the policy: the probe itself works.
    const plain = await client.newPage();
    await plain.goto(foreign.pageUrl);
    await plain.evaluate(inject, { name, scriptUrl: foreign.scriptUrl });
    await expect.poll(() => marked(plain, marker)).toBe(true);

    const page = await client.newPage();
    await recordViolations(page);
    await page.goto(`${client.url}/#/login`);
    await page.locator('.loginCard').waitFor();
    await page.evaluate(inject, { name, scriptUrl: foreign.scriptUrl });
    const blockedURI = blocked === 'foreign' ? foreign.scriptUrl : 'inline';
    await expect
      .poll(() => violationsOf(page))
      .toEqual([{ blockedURI, effectiveDirective: expect.stringMatching(/^script-src/) }]);
    expect(await marked(page, marker)).toBe(false);
  });

  it.each([
    ['a picture on another https host', 'https://images.example.invalid/a.png', false],
    ["a blob of the page's own", 'blob', false],
    ['a plain http host', 'http://images.example.invalid/a.png', true],
  ])('the chat image fetch of %s (%s) is refused by the policy: %s', async (_case, address, blocked) => {
    const page = await client.newPage();
    await recordViolations(page);
    await page.goto(`${client.url}/#/login`);
    await page.locator('.loginCard').waitFor();
    // A fetch the policy refuses comes after: once its report is in, any report of the first is too.
    const sentinel = 'http://sentinel.example.invalid/';
    await page.evaluate(
      async ({ url, last }) => {
        const target = url === 'blob' ? URL.createObjectURL(new Blob(['x'], { type: 'image/png' })) : url;
        for (const each of [target, last]) {
          await fetch(each, { mode: 'cors', cache: 'no-store', referrerPolicy: 'no-referrer' }).catch(() => undefined);
        }
      },
      { url: address, last: sentinel },
    );
    await expect
      .poll(async () => (await violationsOf(page)).map((violation) => violation.blockedURI), { timeout: 15_000 })
      .toContain(sentinel);
    const violations = await violationsOf(page);
    expect(violations.every((violation) => violation.effectiveDirective === 'connect-src')).toBe(true);
    expect(violations.map((violation) => violation.blockedURI)).toEqual(blocked ? [address, sentinel] : [sentinel]);
  });

  it('signs in, connects the realtime socket and opens every page without a violation', async () => {
    const page = await client.newPage();
    await recordViolations(page);
    await signIn(client, page, 'owner01');
    await expect.poll(() => page.locator('.topFigureConnection').textContent()).toMatch(/^已连接/);

    const labels = await page.locator('.railItem').allTextContents();
    expect(labels.length).toBeGreaterThan(3);
    for (const label of labels) {
      await page.locator('.railItem', { hasText: label }).click();
      await page.waitForLoadState('networkidle');
    }
    await page.goto(`${client.url}/#/settings`);
    await page.waitForLoadState('networkidle');
    // Images of the application itself and of the API host (avatars) loaded.
    const images = await page.evaluate(() =>
      Array.from(document.images, (image) => ({ origin: new URL(image.src).origin, loaded: image.naturalWidth > 0 })),
    );
    expect(images.filter((image) => image.loaded).map((image) => image.origin)).toContain(client.url);
    expect(await violationsOf(page)).toEqual([]);
  });
});
