import { act, type ReactNode } from 'react';
import type * as Antd from 'antd';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPublisher } from '../../../core/stores/externalStore';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import type { DodavaviProfile } from '../profile/profileTypes';
import { ProfileInfo } from './ProfileInfo';

// Each drawn text cell of the rows, by its text.
const { drawn } = vi.hoisted(() => ({ drawn: [] as string[] }));
vi.mock('antd', async (original) => {
  const antd = await original<typeof Antd>();
  const Paragraph = ({ children }: { children?: ReactNode }) => {
    drawn.push(String(children));
    return <p>{children}</p>;
  };
  return { ...antd, Typography: Object.assign({}, antd.Typography, { Paragraph }) };
});

const NOW = Date.parse('2026-12-16T10:00:00Z');
const iso = (ms: number) => new Date(ms).toISOString();
const PROFILE: DodavaviProfile = {
  visitorId: 'v-1',
  name: '张三',
  email: 'zhang@example.com',
  city: '杭州',
  status: 'online',
  lastSeenAt: iso(NOW - 5000),
  visitorPresenceSource: 'widget',
  visitorPresenceUpdatedAt: iso(NOW - 5000),
  seoKeywords: ['滤网'],
};

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  drawn.length = 0;
});

describe('ProfileInfo', () => {
  it.each([
    ['a clock tick that keeps the presence', { tickTo: NOW + 30_000 }, PROFILE, []],
    ['a clock tick past the display window', { tickTo: NOW + 11 * 60_000 }, PROFILE, ['离线 11 分钟前']],
    [
      'a poll that moves the sighting only',
      { tickTo: NOW },
      { ...PROFILE, lastSeenAt: iso(NOW - 1000), visitorPresenceUpdatedAt: iso(NOW - 1000) },
      [],
    ],
    ['a poll that brings a new city', { tickTo: NOW }, { ...PROFILE, city: '苏州' }, ['苏州']],
  ])('%s draws again only the cells whose text changed', (_, { tickTo }, next, redrawn) => {
    const clock = createPublisher(NOW);
    const view = (profile: DodavaviProfile) => (
      <ProfileInfo profile={profile} ended={false} vip={false} presenceClock={clock} />
    );
    rendered = renderInto(view(PROFILE));
    expect(drawn).toEqual(expect.arrayContaining(['zhang@example.com', '访客在线', '杭州']));
    drawn.length = 0;
    act(() => clock.publish(tickTo));
    rendered.rerender(view(next));
    expect(drawn).toEqual(redrawn);
  });
});
