// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { planBatchInvite, startedConversationId, trailFallback, trailOf, workbenchRoute } from './visitorActions';
import { buildRow } from './visitorRow';

const NOW = Date.parse('2026-12-16T10:00:00.000Z');
const row = (id: string, msAgo: number, fields: Record<string, unknown> = {}) =>
  buildRow({ id, visitorStatus: 'browsing', lastSeenAt: new Date(NOW - msAgo).toISOString(), ...fields }, NOW);

describe('a batch invitation re-checks who is on line', () => {
  const list = [row('v1', 1000), row('v2', 95_000)];

  it.each([
    [[], { kind: 'nothing-selected' }],
    [['v1', 'v2'], { kind: 'reduced', kept: ['v1'] }],
    [['v1', 'gone'], { kind: 'reduced', kept: ['v1'] }],
    [['v1'], { kind: 'send', ids: ['v1'] }],
  ])('%o → %o', (selected, plan) => {
    expect(planBatchInvite(selected, list, NOW)).toEqual(plan);
  });
});

describe('the started conversation', () => {
  it.each([
    [{ conversation: { id: 'c-1' } }, 'c-1'],
    [{ data: { conversation: { conversationId: 'c-2' } } }, 'c-2'],
    [{ conversationId: 'c/3 x' }, 'c/3 x'],
    [{ id: 7 }, '7'],
    [{ message: '无会话' }, ''],
    [undefined, ''],
  ])('%o → %s', (data, id) => {
    expect(startedConversationId(data)).toBe(id);
  });

  it('opens the workbench on its own tab with the id encoded', () => {
    expect(workbenchRoute('c/3 x')).toBe('/workbench?tab=mine&conversationId=c%2F3%20x');
  });
});

describe('the trail', () => {
  it.each([
    [{ timeline: [{ eventName: 'page.view' }], recentEvents: [{ eventName: 'chat.opened' }] }, ['page.view']],
    [{ timeline: [], recentEvents: [{ eventName: 'chat.opened' }] }, ['chat.opened']],
    [{}, []],
  ])('%o', (profile, names) => {
    expect(trailOf(profile).map((event) => event.eventName)).toEqual(names);
  });

  it('an empty trail shows the device, the page and the latest action, each once', () => {
    expect(trailFallback(row('v1', 0, { device: 'desktop', currentPage: '/a' }))).toEqual(['电脑', '/a', '停留在 /a']);
    expect(trailFallback(row('v1', 0, { device: 'desktop', remark: '电脑' }))).toEqual(['电脑']);
  });
});
