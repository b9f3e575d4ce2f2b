/** Hours of the trend chart's labels; a trend has one value per hour from 08:00. */
export const TREND_HOURS = ['08', '09', '10', '11', '12', '13', '14', '15', '16', '17', '18', '19'] as const;

const MIN_BAR_PX = 4;

/**
 * Bar heights in px. Small values keep their proportion against height / scale (so with the
 * defaults a value v is 4 × v px), a larger maximum fills the height; a bar never falls below
 * 4 px unless its value is 0. Values that are no finite number count as 0.
 */
export function barHeights(values: readonly unknown[], height = 220, scale = 4): number[] {
  const numbers = values.map((value) => (typeof value === 'number' && Number.isFinite(value) ? Math.max(0, value) : 0));
  const top = Math.max(...numbers, height / scale, 1);
  return numbers.map((value) => (value === 0 ? 0 : Math.max(MIN_BAR_PX, Math.round((value / top) * height))));
}

export function trendLabels(trend: readonly unknown[]): string[] {
  return TREND_HOURS.slice(0, trend.length);
}
