export type ReportPreset = 'today' | 'week' | 'month';

/** Calendar dates "YYYY-MM-DD", both ends included. */
export interface CustomRange {
  startAt: string;
  endAt: string;
}

export type ReportQuery = { range: ReportPreset } | { range: 'custom'; startAt: string; endAt: string };

export const PRESET_OPTIONS: readonly { label: string; value: ReportPreset }[] = [
  { label: '今日', value: 'today' },
  { label: '本周', value: 'week' },
  { label: '本月', value: 'month' },
];

export function reportQuery(preset: ReportPreset, custom: CustomRange | undefined): ReportQuery {
  return custom ? { range: 'custom', startAt: custom.startAt, endAt: custom.endAt } : { range: preset };
}

export function rangeLabel(preset: ReportPreset, custom: CustomRange | undefined): string {
  if (custom) return `${custom.startAt} 至 ${custom.endAt}`;
  return PRESET_OPTIONS.find((option) => option.value === preset)?.label ?? '';
}

/** The picker's two texts: a custom range only when both dates are given. */
export function customRangeOf(dates: readonly [string, string] | null | undefined): CustomRange | undefined {
  const [startAt, endAt] = dates ?? ['', ''];
  return startAt && endAt ? { startAt, endAt } : undefined;
}
