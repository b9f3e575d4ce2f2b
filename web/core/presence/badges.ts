import { isRecord } from '../records/readers';

export interface BadgeMenu {
  workbench: number;
  messages: number;
  tickets: number;
}

/** The rail's unread and open counts; the flat counters always equal the menu values. */
export interface WorkbenchBadges {
  conversationUnreadCount: number;
  offlineUnreadCount: number;
  ticketOpenCount: number;
  ticketTodoCount: number;
  menu: BadgeMenu;
}

export type BadgeKey = keyof BadgeMenu;

export const EMPTY_BADGES: WorkbenchBadges = {
  conversationUnreadCount: 0,
  offlineUnreadCount: 0,
  ticketOpenCount: 0,
  ticketTodoCount: 0,
  menu: { workbench: 0, messages: 0, tickets: 0 },
};

/** A finite number's integer part, never below 0; anything else (a numeric text too) counts 0. */
export function countOf(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(0, Math.trunc(value)) : 0;
}

const FLAT_KEYS = ['conversationUnreadCount', 'offlineUnreadCount', 'ticketOpenCount', 'ticketTodoCount'];

export function looksLikeBadges(value: unknown): value is Record<string, unknown> {
  if (!isRecord(value)) return false;
  return isRecord(value.menu) || FLAT_KEYS.some((key) => key in value);
}

/** A menu value wins over its flat counter; a present menu value that is no number counts 0. */
export function normalizeWorkbenchBadges(value: unknown): WorkbenchBadges {
  const record = isRecord(value) ? value : {};
  const menu = isRecord(record.menu) ? record.menu : {};
  const pick = (menuKey: BadgeKey, flatKey: string) =>
    countOf(menu[menuKey] === undefined || menu[menuKey] === null ? record[flatKey] : menu[menuKey]);
  const workbench = pick('workbench', 'conversationUnreadCount');
  const messages = pick('messages', 'offlineUnreadCount');
  const tickets = pick('tickets', 'ticketOpenCount');
  return {
    conversationUnreadCount: workbench,
    offlineUnreadCount: messages,
    ticketOpenCount: tickets,
    ticketTodoCount: countOf(record.ticketTodoCount),
    menu: { workbench, messages, tickets },
  };
}

const FLAT_OF: Record<BadgeKey, keyof WorkbenchBadges> = {
  workbench: 'conversationUnreadCount',
  messages: 'offlineUnreadCount',
  tickets: 'ticketOpenCount',
};

/** One more of a kind at once, before the server's count confirms it. */
export function bumpBadge(badges: WorkbenchBadges, key: BadgeKey): WorkbenchBadges {
  const normalized = normalizeWorkbenchBadges(badges);
  const value = Math.max(0, normalized.menu[key] + 1);
  return normalizeWorkbenchBadges({
    ...normalized,
    [FLAT_OF[key]]: value,
    menu: { ...normalized.menu, [key]: value },
  });
}
