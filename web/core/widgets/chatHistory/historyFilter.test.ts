// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { HistoryMessage } from './historyTypes';
import { historyLinks, isBeforeHistoryRange, matchesHistoryFilter, rangeStart } from './historyFilter';

const NOW = Date.parse('2026-03-05T02:00:00Z');
const message = (fields: Partial<HistoryMessage>): HistoryMessage => ({
  from: 'agent',
  content: '',
  time: '10:00',
  type: 'text',
  ...fields,
});

describe('chat history filter', () => {
  const linked = message({
    content: '看 https://a.example/x，和 www.b.example 以及 https://a.example/x',
    contentHtml: '<a href="https://c.example/">c</a>',
  });

  it('lists the links of text messages, from the HTML the host reads', () => {
    expect(historyLinks(linked)).toEqual(['https://a.example/x', 'www.b.example', 'https://c.example/']);
    expect(historyLinks(message({ type: 'image', content: 'https://a.example' }))).toEqual([]);
    const kept = message({ content: 'x' });
    expect(historyLinks(kept, () => '<a href="https://d.example/">d</a>')).toEqual(['https://d.example/']);
  });

  it('starts the ranges', () => {
    expect(rangeStart('week', NOW)).toBe(Date.parse('2026-02-26T02:00:00Z'));
    expect(rangeStart('all', NOW)).toBeUndefined();
    expect(isBeforeHistoryRange(message({}), 'month', NOW)).toBe(true);
    expect(isBeforeHistoryRange(message({}), 'all', NOW)).toBe(false);
  });

  const recent = { timestamp: '2026-03-05T01:00:00Z' };
  it.each([
    [message({ ...recent, type: 'image' }), 'image', 'all', '', true],
    [message({ ...recent, type: 'image' }), 'file', 'all', '', false],
    [message({ ...recent, type: 'system' }), 'text', 'all', '', true],
    [message({ ...recent, type: 'voice' }), 'text', 'all', '', false],
    [{ ...linked, ...recent }, 'link', 'week', '', true],
    [message({ ...recent, content: 'none' }), 'link', 'all', '', false],
    [
      message({ ...recent, type: 'file', attachment: { name: 'Report.PDF', size: '' } }),
      'all',
      'all',
      ' report ',
      true,
    ],
    [message({ ...recent, contentHtml: '<p>发票 <b>已开</b></p>' }), 'all', 'all', '已开', true],
    [message({ ...recent, content: 'hello' }), 'all', 'all', 'bye', false],
    [message({ timestamp: '2026-01-01T00:00:00Z' }), 'all', 'week', '', false],
  ] as const)('filters %#', (entry, filter, range, keyword, kept) => {
    expect(matchesHistoryFilter(entry, filter, range, keyword, NOW)).toBe(kept);
  });
});
