/** The agent's notice switches on this device. */
export interface NoticePreferences {
  /** Toasts inside the shell, browser notifications in a browser. */
  desktop: boolean;
  /** Notices for new visitors, queued visitors and transfers. */
  queueAlert: boolean;
  messageSound: boolean;
  newVisitorSound: boolean;
  queueSound: boolean;
}

export const NOTICE_PREFERENCES_KEY = 'ondaro:message-notice-preferences';

const FIELDS = ['desktop', 'queueAlert', 'messageSound', 'newVisitorSound', 'queueSound'] as const;
const DEFAULTS: NoticePreferences = {
  desktop: true,
  queueAlert: true,
  messageSound: true,
  newVisitorSound: true,
  queueSound: true,
};

// Stands in for the stored record after a save that could not be written.
let memoryCopy: NoticePreferences | null = null;

const hasWindow = () => typeof window !== 'undefined';

function withBooleans(base: NoticePreferences, values: unknown): NoticePreferences {
  const next = { ...base };
  if (values === null || typeof values !== 'object' || Array.isArray(values)) return next;
  const record = values as Record<string, unknown>;
  for (const field of FIELDS) {
    if (typeof record[field] === 'boolean') next[field] = record[field];
  }
  return next;
}

export function readNoticePreferences(): NoticePreferences {
  if (!hasWindow()) return { ...DEFAULTS };
  if (memoryCopy) return { ...memoryCopy };
  try {
    const stored = window.localStorage.getItem(NOTICE_PREFERENCES_KEY);
    return withBooleans(DEFAULTS, stored === null ? null : JSON.parse(stored));
  } catch {
    return { ...DEFAULTS };
  }
}

export function saveNoticePreferences(
  values: Partial<Record<keyof NoticePreferences, unknown>>,
  options: { requirePersistence?: boolean } = {},
): void {
  if (!hasWindow()) return;
  const next = withBooleans(readNoticePreferences(), values);
  try {
    window.localStorage.setItem(NOTICE_PREFERENCES_KEY, JSON.stringify(next));
    memoryCopy = null;
  } catch (error) {
    if (options.requirePersistence) throw error;
    memoryCopy = next;
  }
}
