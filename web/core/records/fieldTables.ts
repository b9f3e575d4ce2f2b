/**
 * Field tables for reading server records. The readers try many spellings of each field, and
 * in the engine a lookup of a key a record lacks costs tens of nanoseconds. While records are
 * read (`whileReading`), each record's fields are taken once, in one pass over its keys, into a
 * table by key number, and the readers look there. Nothing changes a record while it is read,
 * so a table holds for one reading only; outside a reading every lookup goes to the record.
 */
type AnyRecord = Record<string, unknown>;

/** Numbers by key, in an object without prototype: the engine looks such a dictionary up faster than a Map. */
const keyNumbers: Record<string, number | undefined> = Object.create(null) as Record<string, number | undefined>;
let keyCount = 0;

/** Every key a reader asks for gets a number, once. */
export function keyNumber(key: string): number {
  let number = keyNumbers[key];
  if (number === undefined) {
    number = keyCount;
    keyNumbers[key] = number;
    keyCount += 1;
  }
  return number;
}

export interface FieldTable {
  record: AnyRecord | undefined;
  values: unknown[];
  /** Keys numbered when the table was filled; a later key is read from the record. */
  known: number;
  /** The key numbers set in `values`: the first `filledCount` entries (kept, so that it never regrows). */
  filled: number[];
  filledCount: number;
}

/** Few records are read at once (a conversation, its visitor, their nested objects). */
const MAX_TABLES = 8;
const tables: FieldTable[] = [];
let inUse = 0;
let depth = 0;
/** The record last asked for during this reading and its table: readers mostly ask for one record many times in a row. */
let lastRecord: AnyRecord | undefined;
let lastTable: FieldTable | undefined;

/** Runs `read` as one reading: the records it reads are not changed meanwhile. */
export function whileReading<T>(read: () => T): T {
  depth += 1;
  try {
    return read();
  } finally {
    depth -= 1;
    if (depth === 0) release();
  }
}

function release(): void {
  for (let index = 0; index < inUse; index += 1) {
    const table = tables[index] as FieldTable;
    for (let entry = 0; entry < table.filledCount; entry += 1) table.values[table.filled[entry] as number] = undefined;
    table.filledCount = 0;
    table.record = undefined;
  }
  inUse = 0;
  lastRecord = undefined;
  lastTable = undefined;
}

function fill(table: FieldTable, record: AnyRecord): void {
  const known = keyCount;
  while (table.values.length < known) table.values.push(undefined);
  for (const key in record) {
    const number = keyNumbers[key];
    if (number === undefined) continue;
    table.values[number] = record[key];
    table.filled[table.filledCount] = number;
    table.filledCount += 1;
  }
  table.record = record;
  table.known = known;
}

function tableOf(record: AnyRecord): FieldTable | undefined {
  if (inUse > 0 && (tables[0] as FieldTable).record === record) return tables[0];
  for (let index = 1; index < inUse; index += 1) {
    const table = tables[index] as FieldTable;
    if (table.record === record) return table;
  }
  if (inUse >= MAX_TABLES) return undefined;
  let table = tables[inUse];
  if (!table) {
    table = { record: undefined, values: [], known: 0, filled: [], filledCount: 0 };
    tables.push(table);
  }
  inUse += 1;
  fill(table, record);
  return table;
}

/** The record's table during a reading, for a reader that looks up several keys of it. */
export function fieldTableOf(record: AnyRecord): FieldTable | undefined {
  if (record === lastRecord) return lastTable;
  if (depth === 0) return undefined;
  lastTable = tableOf(record);
  lastRecord = record;
  return lastTable;
}

/** `record[key]`, from `table` (the record's, or none); `number` is the key's number. */
export function tableValue(table: FieldTable | undefined, record: AnyRecord, key: string, number: number): unknown {
  return table && number < table.known ? table.values[number] : record[key];
}

/** `record[key]`, from the record's table during a reading; `number` is the key's number. */
export function fieldValue(record: AnyRecord, key: string, number: number): unknown {
  return tableValue(fieldTableOf(record), record, key, number);
}
