import { afterEach, describe, expect, it, vi } from 'vitest';
import type * as Widgets from '../../../core/widgets';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import { conversationCamel, NOW } from '../model/fixtures';
import { normalizeConversation } from '../model/normalizeConversation';
import { ConversationRow, type RowHandlers } from './ConversationRow';

// Each drawing of a row draws its avatar.
const avatarDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock('../../../core/widgets', async (original) => ({
  ...(await original<typeof Widgets>()),
  VisitorAvatar: () => {
    avatarDraws.count += 1;
    return null;
  },
}));

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  avatarDraws.count = 0;
});

const handlers = {
  onSelect: () => undefined,
  onTogglePin: () => undefined,
  onUnpinAll: () => undefined,
  onArmMenu: () => undefined,
  onMenuReplayed: () => undefined,
} as RowHandlers;
const held = normalizeConversation(conversationCamel, undefined, NOW);
const rowOf = (row: typeof held) => (
  <ConversationRow
    row={row}
    tab="mine"
    pinned={false}
    listKey="visitor:v-1"
    active={false}
    visitorOnline
    menuDisabled={false}
    menuArmed={false}
    currentAgentId="agent-7"
    archiveSaving={false}
    flagSavingVisitorId=""
    handlers={handlers}
  />
);

describe('ConversationRow', () => {
  it.each([
    [
      "a refresh's copy with moved last-seen times",
      0,
      {
        ...held,
        tags: [...(held.tags ?? [])],
        visitorLastSeenAt: '2026-03-05T02:00:00Z',
        visitorPresenceUpdatedAt: '2026-03-05T02:00:00Z',
      },
    ],
    ['a new preview', 1, { ...held, lastMessage: '在吗？' }],
    ['a read mark', 1, { ...held, unread: 0 }],
    // The row's menu offers to block or to unblock by the visitor's status.
    ['a visitor blocked', 1, { ...held, visitorStatus: 'blocked' }],
  ])('for %s draws the row again %i times', (_case, draws, next) => {
    rendered = renderInto(rowOf(held));
    avatarDraws.count = 0;
    rendered.rerender(rowOf(next));
    expect(avatarDraws.count).toBe(draws);
  });
});
