// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { AgentProfile } from '../../core/api/agentProfile';
import { latencyDisplay } from './latency';
import { isActivePath, pageAreaState, type ShellPage } from './shellPages';
import { ownActiveConversations } from './shellHooks';
import { getRequestedSupportInbox, SUPPORT_INBOX_ID } from './vendorSupport';

describe('isActivePath', () => {
  it.each([
    ['/workbench', '/workbench', true],
    ['/workbench/detail/1', '/workbench', true],
    ['/visitorsarchive', '/visitors', false],
    ['/reports', '/workbench', false],
  ])('%s under %s: %s', (pathname, item, active) => {
    expect(isActivePath(pathname, item)).toBe(active);
  });
});

describe('latencyDisplay', () => {
  it.each<[number | undefined, string, string]>([
    [undefined, '检测中', '#98A2B3'],
    [-1, '检测中', '#98A2B3'],
    [Number.POSITIVE_INFINITY, '检测中', '#98A2B3'],
    [0, '0ms', '#12B76A'],
    [199, '199ms', '#12B76A'],
    [200, '200ms', '#F79009'],
    [499, '499ms', '#F79009'],
    [500, '500ms', '#F04438'],
  ])('%s ms reads %s in %s', (latency, text, color) => {
    expect(latencyDisplay(latency)).toMatchObject({ text, color });
  });
});

describe('ownActiveConversations', () => {
  it.each<[unknown[], number]>([
    [[{ id: 1001, active: 3 }], 3],
    [[{ id: '1001', active: -1 }], 0],
    [[{ id: '1001', active: '2' }], 0],
    [[{ id: '1002', active: 5 }], 0],
  ])('of %j is %i', (agents, count) => {
    expect(ownActiveConversations(agents as never, '1001')).toBe(count);
  });
});

describe('getRequestedSupportInbox', () => {
  const owner = { isOwner: true } as AgentProfile;
  const member = { isOwner: true, canUseOwnerFeatures: false } as AgentProfile;
  it.each<[string, AgentProfile | null, string]>([
    ['?tab=mine&supportInbox=Velmora%3Asupport', owner, SUPPORT_INBOX_ID],
    ['?supportInbox=Velmora%3Aother', owner, ''],
    ['?tab=mine&supportInbox=Velmora%3Asupport', member, ''],
    ['?tab=mine&supportInbox=Velmora%3Asupport', null, ''],
  ])('%s', (search, agent, inbox) => {
    expect(getRequestedSupportInbox(search, agent)).toBe(inbox);
  });
});

describe('pageAreaState', () => {
  const pages: ShellPage[] = [
    { path: '/workbench', routeName: '会话', load: () => Promise.resolve({ default: () => null }) },
  ];
  it.each([
    ['/', 'root'],
    ['/workbench', 'page'],
    ['/workbench/', 'page'],
    ['/nowhere', 'empty'],
  ])('%s holds %s', (pathname, state) => {
    expect(pageAreaState(pages, pathname)).toBe(state);
  });
});
