import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../testing/renderInto';
import { ChatHistoryDrawer, type ChatHistoryDrawerProps } from './ChatHistoryDrawer';
import type { HistoryMessage } from './historyTypes';

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
  document.body.innerHTML = '';
});

const VOICE: HistoryMessage = {
  id: 'm-1',
  from: 'visitor',
  type: 'voice',
  content: '[语音]',
  time: '10:00',
  attachment: { name: '留言.mp3', size: '12 KB', url: 'https://cdn.example.com/a.mp3' },
};
const RICH: HistoryMessage = {
  id: 'm-2',
  from: 'agent',
  type: 'text',
  content: '退款流程',
  contentHtml: '<p><strong>退款</strong>流程</p>',
  time: '10:01',
};

function show(overrides: Partial<ChatHistoryDrawerProps<HistoryMessage>> = {}) {
  const props: ChatHistoryDrawerProps<HistoryMessage> = {
    open: true,
    conversation: { id: 'c-1', visitor: '张三' },
    messages: [VOICE, RICH],
    loading: false,
    hasMore: false,
    page: 1,
    pageSize: 10,
    total: 2,
    filter: 'all',
    range: 'all',
    keyword: '',
    linksOf: () => [],
    openLink: () => Promise.resolve(),
    onClose: vi.fn(),
    onRefresh: vi.fn(),
    onSearch: vi.fn(),
    onFilterChange: vi.fn(),
    onRangeChange: vi.fn(),
    onPageChange: vi.fn(),
    ...overrides,
  };
  rendered = renderInto(<ChatHistoryDrawer {...props} />);
  return props;
}

describe('ChatHistoryDrawer', () => {
  it("plays a voice message in the message view's voice player", () => {
    show();
    const player = document.querySelector('.voiceMessage');
    expect(player?.querySelector('audio')?.getAttribute('aria-label')).toBe('播放留言.mp3');
    expect(player?.textContent).toContain('12 KB');
  });

  it.each(['', '退款'])('shows a rich message formatted with the keyword "%s"', (keyword) => {
    show({ keyword });
    const rich = Array.from(document.querySelectorAll('[data-history-message]')).find((row) =>
      row.textContent?.includes('流程'),
    );
    expect(rich?.querySelector('strong')?.textContent).toBe('退款');
  });

  it('asks for page 1 without keyword once when the search box is cleared', () => {
    const props = show({ keyword: '退款' });
    const clear = document.querySelector<HTMLElement>('.ant-input-clear-icon');
    act(() => clear?.click());
    expect(props.onSearch).toHaveBeenCalledTimes(1);
    expect(props.onSearch).toHaveBeenCalledWith('');
  });
});
