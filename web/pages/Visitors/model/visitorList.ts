import { keepHeldItems, keepSameItems } from '../../../core/records/keepUnchanged';
import { isRecord, textOf, type AnyRecord } from '../../../core/records/readers';
import { effectiveVisitorChannel } from '../../../core/visitors/visitorPresentation';
import { isOnlineAt, isPresenceLaterThan, onlineUntil } from './presence';
import { mergeRow, type VisitorRow } from './visitorRow';

/** What the page knows of the online visitors. */
export interface VisitorListState {
  /** Every visitor received while the page lives, by id; never pruned. */
  cache: ReadonlyMap<string, VisitorRow>;
  /** The rows last accepted as on line, in display order. */
  list: readonly VisitorRow[];
  /** The time of the last applied snapshot; empty before the first. */
  observedAt: string;
  /** Who the last snapshot listed as on line. */
  snapshotIds: ReadonlySet<string>;
  loaded: boolean;
}

export const EMPTY_LIST: VisitorListState = {
  cache: new Map(),
  list: [],
  observedAt: '',
  snapshotIds: new Set(),
  loaded: false,
};

/**
 * A snapshot of the online visitors, answered for a request that started when the cache was
 * `cacheAtStart`. Visitors it leaves out stay listed only when an update for them arrived
 * while it ran; then only those on line at `now` remain. Unchanged rows, and the list when
 * none changed, are kept as they were.
 */
export function applySnapshot(
  state: VisitorListState,
  records: readonly unknown[],
  observedAt: string,
  cacheAtStart: ReadonlyMap<string, VisitorRow>,
  now: number,
): VisitorListState {
  const cache = new Map(state.cache);
  const answered: VisitorRow[] = [];
  for (const record of records) {
    if (!isRecord(record)) continue;
    const id = textOf(record.id);
    if (!id) continue;
    const row = mergeRow(cache.get(id), { ...record, id }, now);
    cache.set(id, row);
    answered.push(row);
  }
  const inAnswer = new Set(answered.map((row) => row.id));
  const changedMeanwhile = [...cache.values()].filter(
    (row) => !inAnswer.has(row.id) && cacheAtStart.get(row.id) !== state.cache.get(row.id),
  );
  const list = keepSameItems(
    state.list,
    [...answered, ...changedMeanwhile].filter((row) => isOnlineAt(row, now)),
  );
  return { cache, list, observedAt, snapshotIds: new Set(list.map((row) => row.id)), loaded: true };
}

/** The visitor a "visitor.update" is about, as one record; nothing when it names none. */
export function updateRecord(payload: unknown): AnyRecord | undefined {
  if (!isRecord(payload)) return undefined;
  const nested = isRecord(payload.visitor) ? payload.visitor : undefined;
  const id = textOf(payload.visitorId) || textOf(payload.id) || textOf(nested?.id);
  if (!id) return undefined;
  return { ...payload, ...nested, id };
}

/**
 * Applies a "visitor.update". One that is not newer than the last snapshot, for a visitor the
 * snapshot did not list, is from before it and is dropped (the same state comes back, as it
 * does for an update that changes nothing).
 */
export function applyUpdate(state: VisitorListState, payload: unknown, now: number): VisitorListState {
  const record = updateRecord(payload);
  if (!record) return state;
  const id = record.id as string;
  if (state.observedAt && !state.snapshotIds.has(id) && !isPresenceLaterThan(record, state.observedAt)) return state;
  const row = mergeRow(state.cache.get(id), record, now);
  const at = state.list.findIndex((listed) => listed.id === id);
  let list: readonly VisitorRow[];
  if (!isOnlineAt(row, now)) list = state.list.filter((listed) => listed.id !== id);
  else if (at >= 0) list = state.list.map((listed, index) => (index === at ? row : listed));
  else list = [row, ...state.list];
  list = keepSameItems(state.list, list);
  if (row === state.cache.get(id) && list === state.list) return state;
  return { ...state, cache: new Map(state.cache).set(id, row), list };
}

/** Puts a row into the cache (and the list, or out of it when it is no longer on line). */
export function storeRow(state: VisitorListState, row: VisitorRow, now: number): VisitorListState {
  const cache = new Map(state.cache).set(row.id, row);
  const list = state.list
    .map((listed) => (listed.id === row.id ? row : listed))
    .filter((listed) => isOnlineAt(listed, now));
  return { ...state, cache, list };
}

/** The next moment after `now` at which a row of the list goes off line (ms), if any will. */
export function nextOfflineAt(list: readonly VisitorRow[], now: number): number | undefined {
  let next: number | undefined;
  for (const row of list) {
    const until = onlineUntil(row, now);
    if (until !== undefined && (next === undefined || until < next)) next = until;
  }
  return next;
}

/**
 * The rows on line at the tick, as the list holds them: the list itself when all are. A listed
 * row was on line when it was built, so only its duration differs at the tick, and each
 * duration cell keeps its own clock.
 */
export function onlineRowsAt(list: readonly VisitorRow[], now: number): readonly VisitorRow[] {
  return keepSameItems(
    list,
    list.filter((row) => isOnlineAt(row, now)),
  );
}

// What moves with every sighting and shows nowhere in the table (nor does the duration field:
// each duration cell keeps its own clock).
const SIGHTING_FIELDS = ['lastSeenAt', 'visitorPresenceSource', 'visitorPresenceUpdatedAt', 'updatedAt', 'duration'];

/**
 * The rows on line as the table shows them, given the ones it showed: a row that differs from its
 * shown one only by a later sighting stays the shown object, and so does the list when every row
 * does (a refresh brings new sightings of everyone, and the table need not be drawn again for
 * them). A kept row's sighting may be old: what acts on a row looks the visitor up by id.
 */
export function keepShownRows(shown: readonly VisitorRow[], rows: readonly VisitorRow[]): readonly VisitorRow[] {
  return keepHeldItems(shown, rows, (row) => row.id, SIGHTING_FIELDS);
}

export interface VisitorFilters {
  search: string;
  channel: string;
  status: string;
}

export const NO_FILTERS: VisitorFilters = { search: '', channel: 'all', status: 'all' };

/** The rows the table shows: searched as typed (case and blanks count), by status and channel. */
export function filterRows(rows: readonly VisitorRow[], filters: VisitorFilters) {
  const { search, channel, status } = filters;
  return rows.filter(
    (row) =>
      (status === 'all' || row.status === status) &&
      (channel === 'all' || effectiveVisitorChannel(row) === channel) &&
      (!search ||
        row.name.includes(search) ||
        row.device.includes(search) ||
        row.page.includes(search) ||
        row.tags.some((tag) => tag.includes(search))),
  );
}

/** A saved remark shows as the row's latest action at once; the cache keeps what the server sent. */
export function showRemark(state: VisitorListState, id: string, remark: string): VisitorListState {
  return { ...state, list: state.list.map((row) => (row.id === id ? { ...row, lastAction: remark } : row)) };
}
