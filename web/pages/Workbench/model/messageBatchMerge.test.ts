// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { mergeMessages } from './messageBatchMerge';
import * as messageMerge from './messageMerge';
import { chatMessage } from './fixtures';
import type { ChatMessage } from './messageTypes';

vi.mock('./messageMerge', async (original) => {
  const actual = await original<typeof messageMerge>();
  return { ...actual, mergeMessageIntoList: vi.fn(actual.mergeMessageIntoList) };
});

const at = (n: number) => `2026-03-05T01:00:${String(n).padStart(2, '0')}.000Z`;
const message = chatMessage;

describe('the batch merge', () => {
  it('resolves a message naming an echo and a server copy held apart at one time, without merging one at a time', () => {
    const held = messageMerge.sortMessages([
      message({ id: 'm1', timestamp: at(1) }),
      message({ id: 'local-s1', clientMessageId: 's1', clientOrder: 1, sortTimestamp: at(2), timestamp: at(2) }),
      message({ id: 'm2', sortTimestamp: at(2), timestamp: at(3) }),
      message({ id: 'm3', timestamp: at(4) }),
    ]);
    const page = [
      message({ id: 'm3', timestamp: at(4) }),
      message({ id: 'm2', clientMessageId: 's1', timestamp: at(3), content: 'sent' }),
      message({ id: 'm2', clientMessageId: 's1', timestamp: at(3), content: 'edited' }),
      message({ id: 'm4', timestamp: at(5) }),
    ];
    const oneByOne = page.reduce<ChatMessage[]>(messageMerge.mergeMessageIntoList, held);
    vi.mocked(messageMerge.mergeMessageIntoList).mockClear();

    const merged = mergeMessages(held, page);

    expect(messageMerge.mergeMessageIntoList).not.toHaveBeenCalled();
    expect(merged).toEqual(oneByOne);
    expect(merged.map((entry) => [entry.id, entry.content])).toEqual([
      ['m1', 'x'],
      ['m2', 'edited'],
      ['m2', 'x'],
      ['m3', 'x'],
      ['m4', 'x'],
    ]);
  });
});
