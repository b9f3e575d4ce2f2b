// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { bumpBadge, countOf, looksLikeBadges, normalizeWorkbenchBadges } from './badges';
import { messageSenderType } from '../records/messageRecords';
import { mergeAgentEntry } from './presenceRecords';

const badges = (workbench: number, messages: number, tickets: number, ticketTodoCount = 0) => ({
  conversationUnreadCount: workbench,
  offlineUnreadCount: messages,
  ticketOpenCount: tickets,
  ticketTodoCount,
  menu: { workbench, messages, tickets },
});

describe('badge normalisation', () => {
  it.each([
    ['menu wins over the flat counter', { menu: { workbench: 5 }, conversationUnreadCount: 2 }, badges(5, 0, 0)],
    ['integer part of a fraction', { conversationUnreadCount: 3.9 }, badges(3, 0, 0)],
    ['never below 0', { offlineUnreadCount: -2 }, badges(0, 0, 0)],
    ['a numeric text counts 0', { ticketOpenCount: '4' }, badges(0, 0, 0)],
    [
      'a menu value that is no number does not fall back',
      { menu: { tickets: 'x' }, ticketOpenCount: 4 },
      badges(0, 0, 0),
    ],
    [
      'a null menu value falls back',
      { menu: { messages: null }, offlineUnreadCount: 6, ticketTodoCount: 2.5 },
      badges(0, 6, 0, 2),
    ],
    ['infinity counts 0', { conversationUnreadCount: Infinity }, badges(0, 0, 0)],
  ])('%s', (_name, raw, expected) => {
    expect(normalizeWorkbenchBadges(raw)).toEqual(expected);
  });

  it.each([
    [{ menu: {} }, true],
    [{ ticketTodoCount: null }, true],
    [{ conversationUnreadCount: 1 }, true],
    [{ other: 1 }, false],
    [null, false],
    [[1], false],
  ])('%j looks like badges: %s', (value, expected) => {
    expect(looksLikeBadges(value)).toBe(expected);
  });

  it.each([
    [2, 2],
    [-0.5, 0],
    ['7', 0],
    [NaN, 0],
    [undefined, 0],
  ])('counts %s as %s', (value, expected) => expect(countOf(value)).toBe(expected));

  it('bumps the menu entry and its flat counter together', () => {
    expect(bumpBadge(badges(1, 2, 3), 'messages')).toEqual(badges(1, 3, 3));
    expect(bumpBadge(badges(1, 2, 3), 'tickets')).toEqual(badges(1, 2, 4));
  });
});

describe('presence records', () => {
  it('merges a record by id keeping the other fields, appends a new one and drops one without id', () => {
    const agents = [{ id: 'a-1', name: '林晓', status: 'online' }];
    expect(mergeAgentEntry(agents, { id: 'a-1', status: 'busy' })).toEqual([
      { id: 'a-1', name: '林晓', status: 'busy' },
    ]);
    expect(mergeAgentEntry(agents, { id: 'a-2', status: 'away' })).toEqual([...agents, { id: 'a-2', status: 'away' }]);
    expect(mergeAgentEntry(agents, { status: 'away' })).toBe(agents);
  });

  it.each([
    [{ senderType: 'Agent' }, 'agent'],
    [{ senderType: ' ', sender_type: 'system' }, 'system'],
    [{ message: { sender_type: '  VISITOR ' } }, 'visitor'],
    [{}, ''],
  ])('sender type of %j', (value, expected) => expect(messageSenderType(value)).toBe(expected));
});
