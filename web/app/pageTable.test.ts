// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { normalizeWorkbenchBadges } from '../core/presence';
import { badgeText } from '../core/text/badgeText';
import { railGroups } from '../layouts/AgentShell/shellPages';
import { SHELL_PAGES } from './pageTable';

describe('page table', () => {
  it('gives the rail its two groups, with the rail labels rather than the route names', () => {
    expect(railGroups(SHELL_PAGES).map((group) => group.map((item) => item.label))).toEqual([
      ['会话', '访客', '留言', '客户'],
      ['报表', '监控', '工单', '同事', '机器人'],
    ]);
    expect(SHELL_PAGES.find((page) => page.path === '/agents')?.routeName).toBe('客服');
  });
});

const railBadge = (path: string, badges: unknown) => {
  const item = railGroups(SHELL_PAGES)
    .flat()
    .find((entry) => entry.path === path)!;
  return badgeText(item.badge?.(normalizeWorkbenchBadges(badges)));
};

describe('rail badges', () => {
  it('takes each item its own count', () => {
    const badges = { menu: { workbench: 3, messages: 120, tickets: 7 } };
    expect(['/workbench', '/messages', '/tickets', '/visitors'].map((path) => railBadge(path, badges))).toEqual([
      '3',
      '99+',
      '7',
      '',
    ]);
  });

  it('falls back to the flat count when the menu count is 0', () => {
    const item = railGroups(SHELL_PAGES)
      .flat()
      .find((entry) => entry.path === '/messages')!;
    expect(
      badgeText(
        item.badge?.({
          ...normalizeWorkbenchBadges({}),
          menu: { workbench: 0, messages: 0, tickets: 0 },
          offlineUnreadCount: 4,
        }),
      ),
    ).toBe('4');
  });
});
