import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import { chatMessage, conversationCamel, NOW } from '../model/fixtures';
import { normalizeConversation } from '../model/normalizeConversation';
import { MessageView } from './MessageView';
import { RowSizeMemory } from './rowSizeMemory';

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

/** Opens `id` in a fresh view and counts the row sizes it read from the page's layout. */
function open(id: string, rowSizes: RowSizeMemory): number {
  let reads = 0;
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(() => {
    reads += 1;
    return 48;
  });
  // jsdom lays nothing out: the list shows its rows in a box of this size.
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(400);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(600);
  rendered = renderInto(
    <MessageView
      conversation={conversation(id)}
      messages={messagesOf(id)}
      hasMoreMessages={false}
      loadingMoreMessages={false}
      interactionPending={false}
      canReplyToVisitor
      restricted={false}
      onLoadMoreMessages={() => undefined}
      rowSizes={rowSizes}
    />,
  );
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
