import type { ComponentProps } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type * as Widgets from '../../../core/widgets';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import { chatMessage, conversationCamel, NOW } from '../model/fixtures';
import type { ChatMessage } from '../model/messageTypes';
import { normalizeConversation } from '../model/normalizeConversation';
import { MessageView } from './MessageView';
import { RowSizeMemory } from './rowSizeMemory';

// Each drawn row's avatar: one a row.
const { avatarDraws } = vi.hoisted(() => ({ avatarDraws: { count: 0 } }));
vi.mock('../../../core/widgets', async (original) => {
  const widgets = await original<typeof Widgets>();
  const UserAvatar = (props: ComponentProps<typeof widgets.UserAvatar>) => {
    avatarDraws.count += 1;
    return <widgets.UserAvatar {...props} />;
  };
  return { ...widgets, UserAvatar };
});

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  vi.restoreAllMocks();
});

const conversation = (id: string) => normalizeConversation({ ...conversationCamel, id }, undefined, NOW);
const messagesOf = (id: string) =>
  Array.from({ length: 12 }, (_, index) =>
    chatMessage({
      id: `${id}-m-${index}`,
      content: `第${index}条`,
      timestamp: new Date(NOW - (12 - index) * 60_000).toISOString(),
    }),
  );

/** The list of conversation `id` showing `messages`, with nothing pending. */
const listView = (id: string, messages: ChatMessage[], rowSizes?: RowSizeMemory) => (
  <MessageView
    conversation={conversation(id)}
    messages={messages}
    hasMoreMessages={false}
    loadingMoreMessages={false}
    interactionPending={false}
    canReplyToVisitor
    restricted={false}
    onLoadMoreMessages={() => undefined}
    rowSizes={rowSizes}
  />
);

/** jsdom lays nothing out: the list shows its rows in a box of this size, each row `rowHeight` high. */
function layOut(rowHeight: () => number): void {
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(rowHeight);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(400);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(600);
}

/** Opens `id` in a fresh view and counts the row sizes it read from the page's layout. */
function open(id: string, rowSizes: RowSizeMemory): number {
  let reads = 0;
  layOut(() => {
    reads += 1;
    return 48;
  });
  rendered = renderInto(listView(id, messagesOf(id), rowSizes));
  rendered.unmount();
  rendered = undefined;
  vi.restoreAllMocks();
  return reads;
}

describe('the message list at a conversation opened again', () => {
  it('reads no row size: those of its last opening are kept, per conversation', () => {
    const rowSizes = new RowSizeMemory();
    expect(open('c-1', rowSizes)).toBeGreaterThan(0);
    expect(open('c-2', rowSizes)).toBeGreaterThan(0);
    expect(open('c-1', rowSizes)).toBe(0);
    expect(open('c-2', rowSizes)).toBe(0);
    // Four views drawn with their widgets' styles: seconds on a busy machine.
  }, 30_000);
});

describe('the message list given its page read again', () => {
  it('draws again only the rows whose message changed', () => {
    layOut(() => 48);
    const first = messagesOf('c-1');
    rendered = renderInto(listView('c-1', first));
    expect(avatarDraws.count).toBeGreaterThan(0);
    avatarDraws.count = 0;
    // The same page read again: equal messages, new objects.
    const again = first.map((message) => ({ ...message }));
    rendered.rerender(listView('c-1', again));
    expect(avatarDraws.count).toBe(0);
    rendered.rerender(
      listView(
        'c-1',
        again.map((message, index) => (index === 11 ? { ...message, content: '改过' } : message)),
      ),
    );
    expect(avatarDraws.count).toBe(1);
  }, 30_000);
});
