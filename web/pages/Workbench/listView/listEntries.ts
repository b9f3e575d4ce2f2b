import { compareConversationRows, conversationSortTime } from '../model/conversationOrder';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { visitorPresenceDisplay } from '../../../core/visitors/visitorPresence';
import { groupKey } from './groupConversations';
import { rowChangesBetween, type RowChanges } from './listRows';
import { rowIds } from './pins';

export type Entry =
  | { kind: 'row'; row: ConversationItem; key: string; online: boolean; visitorOnline: boolean; pinned: boolean }
  | { kind: 'offline' };

type RowEntry = Extract<Entry, { kind: 'row' }> & { sortTime: number };

const listKey = (row: ConversationItem, tab: WorkbenchTab) =>
  tab === 'queue' ? `conversation:${row.id ?? ''}` : groupKey(row);

interface HeldEntry {
  tab: WorkbenchTab;
  presenceNow: number;
  pins: readonly string[];
  entry: RowEntry;
}

// Rows are not changed in place: after a burst only the changed rows are looked at again.
const heldEntries = new WeakMap<ConversationItem, HeldEntry>();

function rowEntry(row: ConversationItem, tab: WorkbenchTab, presenceNow: number, pins: readonly string[]): RowEntry {
  const held = heldEntries.get(row);
  if (held && held.tab === tab && held.presenceNow === presenceNow && held.pins === pins) return held.entry;
  const visitorOnline = visitorPresenceDisplay(row, presenceNow).state === 'online';
  const entry = {
    kind: 'row' as const,
    row,
    key: listKey(row, tab),
    sortTime: conversationSortTime(row),
    online: tab === 'mine' && row.status !== 'closed' && visitorOnline,
    visitorOnline,
    pinned: rowIds(row).some((id) => pins.includes(id)),
  };
  heldEntries.set(row, { tab, presenceNow, pins, entry });
  return entry;
}

export interface EntryQuery {
  tab: WorkbenchTab;
  presenceNow: number;
  pins: readonly string[];
  offlineCollapsed: boolean;
}

/**
 * The list's entries: online rows first, then pinned, then the latest, in the rows' order among
 * equals; in 聊天 the offline rows follow under their header. Rows that `ListRows` derived from
 * the rows before by one step are sorted in by what changed, not all sorted again.
 */
export class ListEntries {
  private rows: readonly ConversationItem[] | undefined;
  private tab: WorkbenchTab | undefined;
  private presenceNow = 0;
  private pins: readonly string[] | undefined;
  private sorted: RowEntry[] = [];

  derive(rows: readonly ConversationItem[], query: EntryQuery): Entry[] {
    const { tab, presenceNow, pins } = query;
    const same = tab === this.tab && presenceNow === this.presenceNow && pins === this.pins;
    const changes = same && this.rows ? rowChangesBetween(this.rows, rows) : undefined;
    if (!same || rows !== this.rows) {
      const entryOf = (row: ConversationItem) => rowEntry(row, tab, presenceNow, pins);
      this.sorted = changes ? sortIn(this.sorted, changes, entryOf) : rows.map(entryOf).sort(compareConversationRows);
      this.rows = rows;
      this.tab = tab;
      this.presenceNow = presenceNow;
      this.pins = pins;
    }
    if (tab !== 'mine') return this.sorted;
    const online = this.sorted.filter((row) => row.online);
    const offline = this.sorted.filter((row) => !row.online);
    if (!offline.length) return online;
    return [...online, { kind: 'offline' as const }, ...(query.offlineCollapsed ? [] : offline)];
  }
}

/** `sorted` without the removed rows, with the added ones put where a stable sort of the rows would. */
function sortIn(sorted: readonly RowEntry[], changes: RowChanges, entryOf: (row: ConversationItem) => RowEntry) {
  const comesFirst = (a: RowEntry, b: RowEntry) =>
    compareConversationRows(a, b) < 0 || (compareConversationRows(a, b) === 0 && changes.standsBefore(a.row, b.row));
  const added = changes.added.map(entryOf).sort((a, b) => (comesFirst(a, b) ? -1 : 1));
  const next: RowEntry[] = [];
  let index = 0;
  for (const entry of sorted) {
    if (changes.removed.has(entry.row)) continue;
    for (; index < added.length && comesFirst(added[index] as RowEntry, entry); index += 1)
      next.push(added[index] as RowEntry);
    next.push(entry);
  }
  for (; index < added.length; index += 1) next.push(added[index] as RowEntry);
  return next;
}
