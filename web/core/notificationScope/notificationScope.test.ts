// @vitest-environment node
import { afterEach, describe, expect, it } from 'vitest';
import { scopeFingerprint } from '../text/scopeFingerprint';
import {
  buildNotificationScope,
  clearWorkbenchOpen,
  createOpenGeneration,
  isSameConversation,
  resolveNotificationOpen,
  stashWorkbenchOpen,
  takeWorkbenchOpen,
  toTrimmedText,
  workbenchConversationPath,
} from '.';

afterEach(() => clearWorkbenchOpen());

describe('buildNotificationScope', () => {
  it.each([
    [
      'session id',
      { merchantId: ' m-1 ', agentId: 'a-1', sessionId: ' s-1 ', authToken: 'tok' },
      `m-1:a-1:${scopeFingerprint('s-1')}`,
    ],
    [
      'token without session id',
      { merchantId: 'm-1', agentId: 'a-1', authToken: ' tok ' },
      `m-1:a-1:${scopeFingerprint('tok')}`,
    ],
    [
      'blank session id',
      { merchantId: 'm-1', agentId: 'a-1', sessionId: '   ', authToken: 'tok' },
      `m-1:a-1:${scopeFingerprint('tok')}`,
    ],
    ['the known fingerprint', { merchantId: 'm', agentId: 'a', sessionId: 'abc' }, 'm:a:7aigaz104zd3j'],
    ['no merchant', { agentId: 'a-1', sessionId: 's-1' }, ''],
    ['no agent', { merchantId: 'm-1', agentId: ' ', sessionId: 's-1' }, ''],
    ['neither session nor token', { merchantId: 'm-1', agentId: 'a-1' }, ''],
    ['signed out', {}, ''],
  ])('%s', (_name, parts, expected) => {
    expect(buildNotificationScope(parts)).toBe(expected);
  });

  it('never contains the session id or token', () => {
    const scope = buildNotificationScope({ merchantId: 'm', agentId: 'a', sessionId: 'secret-session-id' });
    expect(scope).not.toContain('secret');
  });
});

describe('toTrimmedText', () => {
  it.each([
    [undefined, ''],
    [null, ''],
    ['  x ', 'x'],
    [42, '42'],
  ])('%s', (value, expected) => expect(toTrimmedText(value)).toBe(expected));
});

describe('resolveNotificationOpen', () => {
  it.each([
    ['/workbench', ' c-1 ', { type: 'workbench-event', conversationId: 'c-1' }],
    ['/workbench//', 'c-1', { type: 'workbench-event', conversationId: 'c-1' }],
    ['/', 'c-1', { type: 'route', conversationId: 'c-1', path: '/workbench?tab=mine&conversationId=c-1' }],
    [undefined, 'c-1', { type: 'route', conversationId: 'c-1', path: '/workbench?tab=mine&conversationId=c-1' }],
    [
      '/workbench/x',
      'a&b/c',
      { type: 'route', conversationId: 'a&b/c', path: '/workbench?tab=mine&conversationId=a%26b%2Fc' },
    ],
    [
      '/workbench',
      'reconnect-summary',
      { type: 'route', conversationId: 'reconnect-summary', path: '/workbench?tab=mine' },
    ],
    ['/workbench', '  ', undefined],
  ])('%s with %s', (pathname, id, expected) => {
    expect(resolveNotificationOpen(pathname, id)).toEqual(expected);
  });

  it('encodes the conversation id as a URI component', () => {
    expect(workbenchConversationPath('a b')).toBe('/workbench?tab=mine&conversationId=a%20b');
  });
});

describe('isSameConversation', () => {
  it.each([
    ['c-1', ' c-1 ', true],
    ['c-1', 'c-2', false],
    ['', '', false],
    [undefined, '', false],
  ])('%s and %s', (current, next, expected) => expect(isSameConversation(current, next)).toBe(expected));
});

describe('workbench hand-over slot', () => {
  it('gives the open once, to its own scope only', () => {
    stashWorkbenchOpen(' c-1 ', ' scope-1 ');
    expect(takeWorkbenchOpen('scope-1')).toBe('c-1');
    expect(takeWorkbenchOpen('scope-1')).toBe('');
  });

  it('is emptied by a take of another scope', () => {
    stashWorkbenchOpen('c-1', 'scope-1');
    expect(takeWorkbenchOpen('scope-2')).toBe('');
    expect(takeWorkbenchOpen('scope-1')).toBe('');
  });

  it('is emptied by a stash with a blank part and by clear', () => {
    stashWorkbenchOpen('c-1', 'scope-1');
    stashWorkbenchOpen('c-2', ' ');
    expect(takeWorkbenchOpen('scope-1')).toBe('');
    stashWorkbenchOpen('c-1', 'scope-1');
    clearWorkbenchOpen();
    expect(takeWorkbenchOpen('scope-1')).toBe('');
  });
});

describe('createOpenGeneration', () => {
  it('keeps only the newest open current, and invalidate cancels it', () => {
    const generation = createOpenGeneration();
    const first = generation.begin();
    const second = generation.begin();
    expect([generation.isCurrent(first), generation.isCurrent(second)]).toEqual([false, true]);
    generation.invalidate();
    expect(generation.isCurrent(second)).toBe(false);
  });
});
