import { ConversationList } from '../model/conversationList';
import { activityKey } from '../model/conversationOrder';
import type { ConversationItem, WorkbenchTab } from '../model/conversationTypes';
import { groupRow, isInTab, isUnreadOpen, matchesKeyword, rowKey } from './groupConversations';

export interface RowQuery {
  tab: WorkbenchTab;
  agentId: string;
  now: number;
  keyword: string;
  unreadOnly: boolean;
}

/**
 * A row and where it stands: newest representative first, then newest first entry, then the
 * first entry's place in the list (larger first). No two rows share one, as no two entries share
 * a place.
 */
interface Placed {
  row: ConversationItem;
  activity: number;
  headActivity: number;
  order: number;
}

const before = (a: Placed, b: Placed) =>
  a.activity !== b.activity
    ? a.activity > b.activity
    : a.headActivity !== b.headActivity
      ? a.headActivity > b.headActivity
      : a.order > b.order;

const byPlace = (a: Placed, b: Placed) => (before(a, b) ? -1 : 1);

const samePlaced = (a: Placed | undefined, b: Placed | undefined) =>
  a !== undefined &&
  b !== undefined &&
  a.row === b.row &&
  a.activity === b.activity &&
  a.headActivity === b.headActivity &&
  a.order === b.order;

/** The entries of one row in the tab, in list order, and the rows they give (one, or one each in 排队). */
interface Unit {
  members: ConversationItem[];
  placed: readonly Placed[];
}

const NONE: readonly Placed[] = [];

/** How rows derived by one step differ from the rows before them. */
export interface RowChanges {
  removed: ReadonlySet<ConversationItem>;
  added: readonly ConversationItem[];
  /** The order of the rows: whether `a` comes before `b`, both among the later rows. */
  standsBefore(a: ConversationItem, b: ConversationItem): boolean;
}

const stepsTo = new WeakMap<
  readonly ConversationItem[],
  { previous: readonly ConversationItem[]; changes: RowChanges }
>();

/** The changes from rows `previous` to rows `next`, when `ListRows` derived `next` from them in one step. */
export function rowChangesBetween(
  previous: readonly ConversationItem[],
  next: readonly ConversationItem[],
): RowChanges | undefined {
  const step = stepsTo.get(next);
  return step?.previous === previous ? step.changes : undefined;
}

/**
 * The rows the list shows: `groupConversations(filterConversations(…))` as the page derives them
 * (the active conversation stands for its group in 聊天; 排队 is not grouped). Rows derived from an
 * array of the store's held list are kept, and the next array of the same list is derived again
 * for the entries that changed between the two only, so a burst's slice costs what it touched
 * rather than a pass over every conversation. Any other change derives all rows anew.
 */
export class ListRows {
  private query = '';
  private list: readonly ConversationItem[] | undefined;
  /** The list the rows follow, for its changes and places; none while they cannot follow one. */
  private source: ConversationList | undefined;
  /** While rows are derived from an array they cannot follow: each entry's place by its position. */
  private positions: Map<ConversationItem, number> | undefined;
  private readonly units = new Map<string, Unit>();
  /** Each entry in the tab by id. */
  private readonly entries = new Map<string, ConversationItem>();
  /** The rows in order, and each with its place. */
  private shown: readonly ConversationItem[] = [];
  private placed: readonly Placed[] = [];
  private readonly placeOf = new WeakMap<ConversationItem, Placed>();

  derive(list: readonly ConversationItem[], query: RowQuery): readonly ConversationItem[] {
    const key = JSON.stringify([query.tab, query.agentId, query.now, query.keyword, query.unreadOnly]);
    if (list === this.list && key === this.query) return this.shown;
    const source = ConversationList.currentListOf(list);
    // Rows derived from an array before a list held it follow that list: its places are the
    // positions they were derived by.
    const changed =
      key === this.query && this.list && source && (source === this.source || !this.source)
        ? ConversationList.changedBetween(this.list, list)
        : undefined;
    this.query = key;
    this.list = list;
    if (changed && source) {
      this.source = source;
      this.follow(source, changed, query);
    } else this.rebuild(list, source, query);
    return this.shown;
  }

  private rebuild(list: readonly ConversationItem[], source: ConversationList | undefined, query: RowQuery): void {
    this.source = source;
    this.positions = source ? undefined : new Map();
    this.units.clear();
    this.entries.clear();
    list.forEach((item, index) => {
      if (!isInTab(item, query.tab, query.agentId, query.now)) return;
      this.positions?.set(item, list.length - index);
      if (item.id) this.entries.set(item.id, item);
      this.unitOf(rowKey(item, query.tab)).members.push(item);
    });
    const placed: Placed[] = [];
    for (const unit of this.units.values()) {
      unit.members.sort((a, b) => activityKey(b) - activityKey(a) || this.orderOf(b) - this.orderOf(a));
      this.place(unit, query);
      placed.push(...unit.placed);
    }
    this.positions = undefined;
    placed.sort(byPlace);
    this.placed = placed;
    this.shown = placed.map(({ row }) => row);
    for (const entry of placed) this.placeOf.set(entry.row, entry);
  }

  private follow(source: ConversationList, changed: ReadonlySet<string>, query: RowQuery): void {
    const touched = new Set<string>();
    for (const id of changed) {
      const held = this.entries.get(id);
      if (held) {
        const unitKey = rowKey(held, query.tab);
        const members = this.units.get(unitKey)?.members;
        members?.splice(members.indexOf(held), 1);
        this.entries.delete(id);
        touched.add(unitKey);
      }
      const item = source.get(id);
      if (!item || !isInTab(item, query.tab, query.agentId, query.now)) continue;
      const unitKey = rowKey(item, query.tab);
      this.entries.set(id, item);
      this.insertMember(this.unitOf(unitKey).members, item);
      touched.add(unitKey);
    }
    const removed = new Set<Placed>();
    const added: Placed[] = [];
    for (const unitKey of touched) {
      const unit = this.units.get(unitKey) as Unit;
      const held = unit.placed;
      this.place(unit, query);
      if (!unit.members.length) this.units.delete(unitKey);
      if (held.length === unit.placed.length && held.every((entry, index) => samePlaced(entry, unit.placed[index]))) {
        unit.placed = held;
        continue;
      }
      for (const entry of held) removed.add(entry);
      added.push(...unit.placed);
    }
    if (removed.size || added.length) this.merge(removed, added);
  }

  /** One pass over the rows: the removed ones left out, the added ones put in their places. */
  private merge(removed: ReadonlySet<Placed>, added: Placed[]): void {
    added.sort(byPlace);
    const previous = this.shown;
    const placed: Placed[] = [];
    const removedRows = new Set<ConversationItem>();
    let next = 0;
    for (const entry of this.placed) {
      if (removed.has(entry)) {
        removedRows.add(entry.row);
        continue;
      }
      for (; next < added.length && before(added[next] as Placed, entry); next += 1) placed.push(added[next] as Placed);
      placed.push(entry);
    }
    for (; next < added.length; next += 1) placed.push(added[next] as Placed);
    for (const entry of added) this.placeOf.set(entry.row, entry);
    this.placed = placed;
    this.shown = placed.map(({ row }) => row);
    // One step back at most: the rows before these keep no record, so no chain of old rows stays.
    stepsTo.delete(previous);
    stepsTo.set(this.shown, {
      previous,
      changes: { removed: removedRows, added: added.map(({ row }) => row), standsBefore: this.standsBefore },
    });
  }

  /** Whether row `a` comes before row `b` in these rows (both shown). */
  private readonly standsBefore = (a: ConversationItem, b: ConversationItem): boolean => {
    const placeOfA = this.placeOf.get(a);
    const placeOfB = this.placeOf.get(b);
    return placeOfA !== undefined && placeOfB !== undefined && before(placeOfA, placeOfB);
  };

  private unitOf(key: string): Unit {
    let unit = this.units.get(key);
    if (!unit) {
      unit = { members: [], placed: NONE };
      this.units.set(key, unit);
    }
    return unit;
  }

  /** The entry's place: the followed list's, else its position in the array. */
  private orderOf(item: ConversationItem): number {
    return (this.positions ? this.positions.get(item) : this.source?.orderOf(item.id ?? '')) ?? 0;
  }

  /** Into the unit's entries, newest first and by place among equally new ones. */
  private insertMember(members: ConversationItem[], item: ConversationItem): void {
    const activity = activityKey(item);
    const order = this.orderOf(item);
    let index = 0;
    while (index < members.length) {
      const other = members[index] as ConversationItem;
      const otherActivity = activityKey(other);
      if (otherActivity < activity || (otherActivity === activity && this.orderOf(other) < order)) break;
      index += 1;
    }
    members.splice(index, 0, item);
  }

  /** The unit's rows as its entries now give them: none when the search or the unread switch hides it. */
  private place(unit: Unit, query: RowQuery): void {
    const { members } = unit;
    const shown =
      members.length > 0 &&
      (!query.keyword || members.some((item) => matchesKeyword(item, query.keyword))) &&
      (!query.unreadOnly || members.some(isUnreadOpen));
    if (!shown) {
      unit.placed = NONE;
    } else if (query.tab === 'queue') {
      unit.placed = members.map((item) => ({
        row: item,
        activity: activityKey(item),
        headActivity: activityKey(item),
        order: this.orderOf(item),
      }));
    } else {
      const head = members[0] as ConversationItem;
      const row = groupRow(head, members.length > 1 ? members.slice() : undefined, query.tab === 'mine');
      unit.placed = [{ row, activity: activityKey(row), headActivity: activityKey(head), order: this.orderOf(head) }];
    }
  }
}
