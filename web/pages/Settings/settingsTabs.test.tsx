import { isValidElement, type ReactElement } from 'react';
import { describe, expect, it } from 'vitest';
import { settingsSubtitle, settingsTabItems } from './settingsTabs';

const itemsFor = (owner: boolean, identityKey = 'm-1:a-1') => settingsTabItems({ owner, identityKey });

/** The tab's own content inside its loading boundary. */
const contentOf = (owner: boolean, key: string, identityKey?: string) => {
  const boundary = itemsFor(owner, identityKey).find((item) => item.key === key)!.children as ReactElement<{
    children: ReactElement;
  }>;
  return boundary.props.children;
};

describe('settings tabs', () => {
  it.each([
    [false, ['appearance', 'profile', 'notify', 'shortcuts', 'welcome'], '账号 / 通知 / 快捷回复 / 欢迎语'],
    [
      true,
      ['appearance', 'profile', 'notify', 'shortcuts', 'welcome', 'visitors'],
      '账号 / 通知 / 快捷回复 / 欢迎语 / 访客设置',
    ],
  ])('owner %j sees %j under %s', (owner, keys, subtitle) => {
    expect(itemsFor(owner).map((item) => item.key)).toEqual(keys);
    expect(settingsSubtitle(owner)).toBe(subtitle);
  });

  it('builds only the profile with the page', () => {
    expect(
      itemsFor(true)
        .filter((item) => item.forceRender)
        .map((item) => item.key),
    ).toEqual(['profile']);
  });

  it('keys the welcome and visitor contents by the identity, so another agent starts over', () => {
    for (const key of ['welcome', 'visitors']) {
      const content = contentOf(true, key, 'm-1:a-2');
      expect(isValidElement(content) && content.key).toBe('m-1:a-2');
    }
    expect(contentOf(true, 'profile').key).toBeNull();
  });
});
