/** The settings page as the browser and desktop suites drive it. */
import type { Page } from 'playwright-core';

/** Goes to the settings page of a signed-in page and shows one of its tabs. */
export async function showSettingsTab(page: Page, tab: '消息通知' | '欢迎语'): Promise<void> {
  await page.evaluate(() => (window.location.hash = '#/settings'));
  await page.getByRole('tab', { name: tab }).click();
}

/** The shown tab: the page keeps the tabs already built (the profile's among them) beside it. */
export const shownTabPane = (page: Page) => page.locator('.ant-tabs-tabpane-active');
