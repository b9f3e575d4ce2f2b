import { asRecord } from '../../../core/records/readers';

export interface VisitorSettings {
  randomVisitorIdentityEnabled: boolean;
}

export interface SavedVisitorSettings extends VisitorSettings {
  updatedCount: number;
}

export const LOAD_MISMATCH = '访客设置数据不匹配，请重新加载';
export const SAVE_MISMATCH = '访客设置保存结果不匹配，请重新加载';

/** A load answer; one without a boolean switch is refused. */
export function readVisitorSettings(data: unknown): VisitorSettings {
  const { randomVisitorIdentityEnabled } = asRecord(data);
  if (typeof randomVisitorIdentityEnabled !== 'boolean') throw new Error(LOAD_MISMATCH);
  return { randomVisitorIdentityEnabled };
}

/** A save answer: it must carry the value sent and say that at least one style changed. */
export function readSavedVisitorSettings(data: unknown, sent: boolean): SavedVisitorSettings {
  const { randomVisitorIdentityEnabled, updatedCount } = asRecord(data);
  if (randomVisitorIdentityEnabled !== sent) throw new Error(SAVE_MISMATCH);
  if (typeof updatedCount !== 'number' || !Number.isInteger(updatedCount) || updatedCount < 1) {
    throw new Error(SAVE_MISMATCH);
  }
  return { randomVisitorIdentityEnabled: sent, updatedCount };
}

/** What the mode list reads for each position of the switch. */
export const IDENTITY_MODE_TERMS: readonly { term: string; on: string; off: string }[] = [
  { term: '当前模式', on: '随机形象', off: '经典编号' },
  { term: '默认头像', on: '系统头像池', off: '蓝色访字头像' },
  { term: '默认名称', on: '自然昵称', off: '访客 + 固定数字编号' },
];

export interface SampleVisitor {
  channel: string;
  name: string;
  code: string;
  city: string;
  avatar: string;
  message: string;
}

/** A sample's name as agents would see it: natural nickname and city, or the numbered form. */
export function sampleDisplayName(sample: Pick<SampleVisitor, 'name' | 'code' | 'city'>, random: boolean): string {
  return random ? `${sample.name}｜${sample.city}` : `访客${sample.code}`;
}
