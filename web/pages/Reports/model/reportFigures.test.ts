// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { barHeights, trendLabels } from './barChart';
import { overviewOf, reportFigures, type ReportFigures } from './reportFigures';
import { customRangeOf, rangeLabel, reportQuery } from './reportRange';

const figuresOf = (data: unknown) => reportFigures(overviewOf(data));

describe('reportFigures', () => {
  it.each<[string, unknown, Partial<ReportFigures>]>([
    ['a full first bar at 50 conversations', { closedToday: 30, active: 20 }, { total: 50, totalBar: 100 }],
    ['2 % per conversation', { closedToday: 13 }, { total: 13, totalBar: 26 }],
    [
      'a response bar from the rounded seconds',
      { avgResponseSeconds: 37.6 },
      { responseSeconds: 37.6, responseBar: 62 },
    ],
    ['an empty response bar at 0 s', { avgResponseSeconds: 0 }, { responseBar: 0 }],
    ['an empty response bar without a response time', {}, { responseSeconds: 0, responseBar: 0 }],
    ['an empty response bar from 100 s on', { avgResponseSeconds: 150 }, { responseBar: 0 }],
    ['a conversation bar full at 10 minutes', { avgConversationMinutes: 4.26 }, { conversationBar: 43 }],
    ['a capped conversation bar', { avgConversationMinutes: 25 }, { conversationBar: 100 }],
    ['satisfaction rounded halves up', { satisfaction: 96.5 }, { satisfaction: 97 }],
    ['satisfaction of a text', { satisfaction: '88.4' }, { satisfaction: 88 }],
    [
      'rating bars of their sample',
      { ratingCounts: [8, 2, 0, 0, 0] },
      { ratings: [8, 2, 0, 0, 0], ratingSample: 10, ratingBars: [80, 20, 0, 0, 0] },
    ],
    ['no ratings', {}, { ratings: [0, 0, 0, 0, 0], ratingSample: 0, ratingBars: [0, 0, 0, 0, 0] }],
    [
      'ratings that are not a list',
      { ratingCounts: { 5: 3 } },
      { ratings: [0, 0, 0, 0, 0], ratingSample: 0, ratingBars: [0, 0, 0, 0, 0] },
    ],
    ['pending of offline messages and tickets', { offlineNew: 2, ticketsOpen: 3 }, { pending: 5 }],
    ['null counters as 0', { active: null, queue: undefined, closedToday: 'x' }, { total: 0, queue: 0 }],
  ])('%s', (_case, data, expected) => {
    expect(figuresOf(data)).toMatchObject(expected);
  });

  it('keeps the six counters at 0 for an answer without data', () => {
    expect(overviewOf(undefined)).toEqual({
      active: 0,
      queue: 0,
      closedToday: 0,
      messagesToday: 0,
      ticketsOpen: 0,
      offlineNew: 0,
    });
  });
});

describe('report range', () => {
  it.each([
    ['today', undefined, { range: 'today' }, '今日'],
    ['month', undefined, { range: 'month' }, '本月'],
    [
      'week',
      { startAt: '2024-05-01', endAt: '2024-05-07' },
      { range: 'custom', startAt: '2024-05-01', endAt: '2024-05-07' },
      '2024-05-01 至 2024-05-07',
    ],
  ] as const)('preset %s with custom %j asks %j and reads %s', (preset, custom, query, label) => {
    expect(reportQuery(preset, custom)).toEqual(query);
    expect(rangeLabel(preset, custom)).toBe(label);
  });

  it.each([
    [['2024-05-01', '2024-05-07'], { startAt: '2024-05-01', endAt: '2024-05-07' }],
    [['2024-05-01', ''], undefined],
    [['', ''], undefined],
    [null, undefined],
  ] as const)('the picker %j gives the custom range %j', (dates, custom) => {
    expect(customRangeOf(dates)).toEqual(custom);
  });
});

describe('barHeights', () => {
  it.each<[string, unknown[], number[]]>([
    ['small values at 4 px each', [3, 0, 12], [12, 0, 48]],
    ['a large maximum fills the height, small values keep 4 px', [110, 1], [220, 4]],
    ['exactly the scale', [55], [220]],
    ['values that are no number count as 0', [Number.NaN, Infinity, '5', -3, null], [0, 0, 0, 0, 0]],
    ['nothing', [], []],
  ])('%s', (_case, values, heights) => {
    expect(barHeights(values)).toEqual(heights);
  });

  it('takes its own height and scale', () => {
    expect(barHeights([1, 10], 100, 10)).toEqual([10, 100]);
  });

  it.each<[unknown[], string[]]>([
    [
      [3, 0, 12],
      ['08', '09', '10'],
    ],
    [Array.from({ length: 14 }, () => 1), ['08', '09', '10', '11', '12', '13', '14', '15', '16', '17', '18', '19']],
  ])('labels %j as %j', (trend, labels) => {
    expect(trendLabels(trend)).toEqual(labels);
  });
});
