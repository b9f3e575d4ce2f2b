import type { ConversationItem } from '../model/conversationTypes';
import { readWorkbenchItem, writeWorkbenchItem } from '../workbenchStorage';

export const rowIds = (row: ConversationItem): string[] =>
  [row.id, row.latestConversationId, ...(row.conversationIds ?? [])].filter(
    (id): id is string => typeof id === 'string' && id !== '',
  );

export function readPins(key: string): string[] {
  try {
    const parsed: unknown = JSON.parse(readWorkbenchItem(key) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === 'string' && id.trim() !== '') : [];
  } catch {
    return [];
  }
}

/** A pinned row unpins all of its ids; an unpinned one pins its newest conversation. */
export function togglePin(pins: readonly string[], row: ConversationItem, key: string): string[] {
  const ids = rowIds(row);
  const pinned = ids.some((id) => pins.includes(id));
  const target = row.latestConversationId || row.id || '';
  const next = pinned ? pins.filter((id) => !ids.includes(id)) : target ? [...pins, target] : [...pins];
  writeWorkbenchItem(key, JSON.stringify(next));
  return next;
}

/** After a delete from 最近: none of the row's ids stays pinned. */
export function unpinAll(pins: readonly string[], row: ConversationItem, key: string): string[] {
  const ids = rowIds(row);
  const next = pins.filter((id) => !ids.includes(id));
  writeWorkbenchItem(key, JSON.stringify(next));
  return next;
}
