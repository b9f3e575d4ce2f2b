import { firstPresent, isPresent, isRecord, keyList, textOf } from '../records/readers';
import { isLaterTime } from '../text/exactTime';

export type VisitorFlagColor = 'red' | 'orange' | 'green' | 'blue' | 'purple' | 'gray';

export interface VisitorFlag {
  /** The empty text is a cleared flag. */
  color: VisitorFlagColor | '';
  updatedAt: string;
}

export const visitorFlagOptions: readonly { value: VisitorFlagColor; label: string; color: string }[] = [
  { value: 'red', label: '红色', color: '#ef4444' },
  { value: 'orange', label: '橙色', color: '#f59e0b' },
  { value: 'green', label: '绿色', color: '#16a34a' },
  { value: 'blue', label: '蓝色', color: '#1677ff' },
  { value: 'purple', label: '紫色', color: '#8b5cf6' },
  { value: 'gray', label: '灰色', color: '#86909c' },
];

const FLAG_COLORS = new Set<string>(visitorFlagOptions.map((option) => option.value));

export const isVisitorFlagColor = (value: unknown): value is VisitorFlagColor =>
  typeof value === 'string' && FLAG_COLORS.has(value);

const COLOR_KEYS = keyList([
  'visitorFlagColor',
  'visitor_flag_color',
  'flagColor',
  'flag_color',
  'visitor.flagColor',
  'visitor.flag_color',
]);
const TIME_KEYS = keyList([
  'visitorFlagUpdatedAt',
  'visitor_flag_updated_at',
  'visitor.updatedAt',
  'updatedAt',
  'updated_at',
]);

const isFlagColorText = (color: unknown): color is VisitorFlagColor | '' =>
  typeof color === 'string' && (color === '' || isVisitorFlagColor(color));

/** The record's flag, or none when it carries no usable flag information. */
export function readVisitorFlag(record: unknown): VisitorFlag | undefined {
  if (!isRecord(record)) return undefined;
  const color = firstPresent(record, COLOR_KEYS);
  if (!isFlagColorText(color)) return undefined;
  const time = firstPresent(record, TIME_KEYS);
  return { color, updatedAt: isPresent(time) ? textOf(time) : '' };
}

export interface FlagFields {
  visitorFlagColor?: string;
  visitorFlagUpdatedAt?: string;
}

/**
 * `readVisitorFlag` of a conversation item, read from the fields an item has: its own two, the
 * time else the item's `updatedAt`. Items carry none of the other spellings, so nothing else is
 * looked up (a merge reads two items, outside a reading).
 */
export function readItemFlag(item: FlagFields & { updatedAt?: string }): VisitorFlag | undefined {
  const color = item.visitorFlagColor;
  if (!isFlagColorText(color)) return undefined;
  const time = item.visitorFlagUpdatedAt ?? item.updatedAt;
  return { color, updatedAt: isPresent(time) ? textOf(time) : '' };
}

/** The strictly newer flag, the second on a tie. */
export function newerVisitorFlag(a: VisitorFlag | undefined, b: VisitorFlag | undefined): VisitorFlag | undefined {
  if (!b) return a;
  if (!a) return b;
  return isLaterTime(a.updatedAt, b.updatedAt) ? a : b;
}

/** The target carrying the newer of the two records' flags (the target's on a tie). */
export function applyNewerVisitorFlag<T extends FlagFields>(source: unknown, target: T): T {
  const flag = newerVisitorFlag(readVisitorFlag(source), readVisitorFlag(target));
  if (!flag) return target;
  return { ...target, visitorFlagColor: flag.color, visitorFlagUpdatedAt: flag.updatedAt };
}

/** The colour to save when the agent picks one: picking the current colour clears it. */
export function toggleVisitorFlag(current: unknown, chosen: VisitorFlagColor): VisitorFlagColor | '' {
  const held = isVisitorFlagColor(current) ? current : '';
  return chosen === held ? '' : chosen;
}
