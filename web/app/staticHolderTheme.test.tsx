import { act } from 'react';
import { message } from 'antd';
import { actWrapper } from 'antd/lib/message';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { installStaticHolderTheme } from './staticHolderTheme';
import { pageStoreRegistry } from './stores';

const styleText = () => Array.from(document.querySelectorAll('style'), (node) => node.textContent ?? '').join('\n');

async function until(check: () => boolean) {
  for (let attempt = 0; attempt < 100 && !check(); attempt += 1) {
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
  }
}

describe('installStaticHolderTheme', () => {
  // The static toasts render in a root of their own: through act, so that none of their work
  // is still queued when the test's document is torn down.
  beforeAll(() => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    actWrapper(act);
  });
  afterEach(async () => {
    await act(async () => message.destroy());
    await until(() => document.querySelector('.ant-message-notice') === null);
  });

  it("gives a static toast the agent's theme colour, and follows a change of it", async () => {
    installStaticHolderTheme();
    const appearance = pageStoreRegistry().stores.appearance;
    appearance.getSnapshot().setThemeColor('#c2185b');
    await until(() => appearance.getSnapshot().themeColor === '#c2185b');
    void message.info('已保存');
    await until(() => document.querySelector('.ant-message-notice') !== null);
    expect(styleText()).toMatch(/#c2185b/i);

    appearance.getSnapshot().setThemeColor('#00796b');
    await until(() => /#00796b/i.test(styleText()));
    expect(styleText()).toMatch(/#00796b/i);
  });
});
