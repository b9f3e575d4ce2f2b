import type { NoticePreferences } from '../../../../notify';

export const NOTIFY_FIELDS = ['desktop', 'queueAlert', 'newVisitorSound', 'messageSound', 'queueSound'] as const;

export const NOTIFY_MISMATCH = '通知设置保存结果不匹配，请重新加载';

/** The five switches as the server takes them, in the order it is sent. */
export function notifyBody(values: NoticePreferences): NoticePreferences {
  const body = {} as NoticePreferences;
  for (const field of NOTIFY_FIELDS) body[field] = values[field] !== false;
  return body;
}

/** An answer counts only when it carries every switch as it was sent. */
export function notifyAnswerMatches(sent: NoticePreferences, data: unknown): boolean {
  if (data === null || typeof data !== 'object' || Array.isArray(data)) return false;
  const record = data as Record<string, unknown>;
  return NOTIFY_FIELDS.every((field) => record[field] === sent[field]);
}
