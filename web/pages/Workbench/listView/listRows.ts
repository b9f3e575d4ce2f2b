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
 * Where a row stands: newest representative first, then newest first entry, then the first
 * entry's place in the list (larger first). No two rows share one, as no two entries share a place.
 */
interface Place {
  activity: number;
  headActivity: number;
  order: number;
}

const before = (a: Place, b: Place) =>
  a.activity !== b.activity
    ? a.activity > b.activity
    : a.headActivity !== b.headActivity
      ? a.headActivity > b.headActivity
      : a.order > b.order;

interface Placed {
  row: ConversationItem;
  place: Place;
}

const byPlace = (a: Placed, b: Placed) => (before(a.place, b.place) ? -1 : 1);

const samePlace = (a: Place | undefined, b: Place | undefined) =>
  a !== undefined &&
  b !== undefined &&
  a.activity === b.activity &&
  a.headActivity === b.headActivity &&
  a.order === b.order;

/** The entries of one row in the tab, in list order, and the rows they give (one, or one each in 排队). */
interface Unit {
  members: ConversationItem[];
  rows: ConversationItem[];
  places: Place[];
}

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
  private readonly units = new Map<string, Unit>();
  /** Each entry in the tab by id, with its unit. */
  private readonly entries = new Map<string, { item: ConversationItem; unit: string }>();
  private readonly orders = new Map<ConversationItem, number>();
  /** The rows, each with its place, in order. */
  private shown: readonly ConversationItem[] = [];
  private places: readonly Place[] = [];
  private readonly placeOf = new WeakMap<ConversationItem, Place>();

  derive(list: readonly ConversationItem[], query: RowQuery): readonly ConversationItem[] {
    const key = JSON.stringify([query.tab, query.agentId, query.now, query.keyword, query.unreadOnly]);
    if (list === this.list && key === this.query) return this.shown;
    const source = ConversationList.currentListOf(list);
    const changed =
      key === this.query && this.list && source && source === this.source
        ? ConversationList.changedBetween(this.list, list)
        : undefined;
    this.query = key;
    this.list = list;
    if (changed && source) this.follow(source, changed, query);
    else this.rebuild(list, source, query);
    return this.shown;
  }

  private rebuild(list: readonly ConversationItem[], source: ConversationList | undefined, query: RowQuery): void {
    this.source = source;
    this.units.clear();
    this.entries.clear();
    this.orders.clear();
    list.forEach((item, index) => {
      if (!isInTab(item, query.tab, query.agentId, query.now)) return;
      const order = (item.id && source?.orderOf(item.id)) || list.length - index;
      const unitKey = rowKey(item, query.tab);
      const unit = this.unitOf(unitKey);
      unit.members.push(item);
      this.orders.set(item, order);
      if (source && item.id) this.entries.set(item.id, { item, unit: unitKey });
    });
    const placed: Placed[] = [];
    for (const unit of this.units.values()) {
      unit.members.sort((a, b) => activityKey(b) - activityKey(a) || this.orderOf(b) - this.orderOf(a));
      this.place(unit, query);
      unit.rows.forEach((row, index) => placed.push({ row, place: unit.places[index] as Place }));
    }
    placed.sort(byPlace);
    this.shown = placed.map(({ row }) => row);
    this.places = placed.map(({ place }) => place);
    for (const { row, place } of placed) this.placeOf.set(row, place);
  }

  private follow(source: ConversationList, changed: ReadonlySet<string>, query: RowQuery): void {
    const touched = new Set<string>();
    for (const id of changed) {
      const held = this.entries.get(id);
      if (held) {
        const members = this.units.get(held.unit)?.members;
        members?.splice(members.indexOf(held.item), 1);
        this.orders.delete(held.item);
        this.entries.delete(id);
        touched.add(held.unit);
      }
      const item = source.get(id);
      if (!item || !isInTab(item, query.tab, query.agentId, query.now)) continue;
      const order = source.orderOf(id) ?? 0;
      const unitKey = rowKey(item, query.tab);
      this.orders.set(item, order);
      this.entries.set(id, { item, unit: unitKey });
      this.insertMember(this.unitOf(unitKey).members, item);
      touched.add(unitKey);
    }
    const removed = new Set<Place>();
    const added: Placed[] = [];
    for (const unitKey of touched) {
      const unit = this.units.get(unitKey) as Unit;
      const { rows, places } = unit;
      this.place(unit, query);
      if (!unit.members.length) this.units.delete(unitKey);
      const same =
        rows.length === unit.rows.length &&
        rows.every((row, index) => row === unit.rows[index] && samePlace(places[index], unit.places[index]));
      if (same) continue;
      for (const place of places) removed.add(place);
      unit.rows.forEach((row, index) => added.push({ row, place: unit.places[index] as Place }));
    }
    if (removed.size || added.length) this.merge(removed, added);
  }

  /** One pass over the rows: the removed ones left out, the added ones put in their places. */
  private merge(removed: ReadonlySet<Place>, added: Placed[]): void {
    added.sort(byPlace);
    const previous = this.shown;
    const shown: ConversationItem[] = [];
    const places: Place[] = [];
    const removedRows = new Set<ConversationItem>();
    let next = 0;
    for (let index = 0; index < this.places.length; index += 1) {
      const place = this.places[index] as Place;
      const row = previous[index] as ConversationItem;
      if (removed.has(place)) {
        removedRows.add(row);
        continue;
      }
      for (; next < added.length && before((added[next] as Placed).place, place); next += 1) {
        shown.push((added[next] as Placed).row);
        places.push((added[next] as Placed).place);
      }
      shown.push(row);
      places.push(place);
    }
    for (const { row, place } of added.slice(next)) {
      shown.push(row);
      places.push(place);
    }
    for (const { row, place } of added) this.placeOf.set(row, place);
    this.shown = shown;
    this.places = places;
    // One step back at most: the rows before these keep no record, so no chain of old rows stays.
    stepsTo.delete(previous);
    stepsTo.set(shown, {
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
      unit = { members: [], rows: [], places: [] };
      this.units.set(key, unit);
    }
    return unit;
  }

  private orderOf(item: ConversationItem): number {
    return this.orders.get(item) ?? 0;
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

  /** The unit's rows and places as its entries now give them: none when the search or the unread switch hides it. */
  private place(unit: Unit, query: RowQuery): void {
    const { members } = unit;
    const shown =
      members.length > 0 &&
      (!query.keyword || members.some((item) => matchesKeyword(item, query.keyword))) &&
      (!query.unreadOnly || members.some(isUnreadOpen));
    if (!shown) {
      unit.rows = [];
      unit.places = [];
    } else if (query.tab === 'queue') {
      unit.rows = members.slice();
      unit.places = members.map((item) => ({
        activity: activityKey(item),
        headActivity: activityKey(item),
        order: this.orderOf(item),
      }));
    } else {
      const head = members[0] as ConversationItem;
      const row = groupRow(head, members.length > 1 ? members.slice() : undefined, query.tab === 'mine');
      unit.rows = [row];
      unit.places = [{ activity: activityKey(row), headActivity: activityKey(head), order: this.orderOf(head) }];
    }
  }
}
