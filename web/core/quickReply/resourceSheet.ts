import { read, utils, write, type WorkBook } from '@e965/xlsx';
import type { AssistExportRow } from '../api/client/assistNormalizers';
import type { ImportRow } from '../api/client/assistResources';
import { MAX_IMPORT_BYTES, MAX_IMPORT_ROWS, TOO_LARGE_TEXT } from './importLimits';

/** The columns an export writes and an import reads, in sheet order. */
const COLUMNS = ['分类名称', '分类类别', '标题', '内容', '排序'] as const;
const PERSONAL_LABELS = new Set(['个人', '私有', 'personal']);

type SheetRow = Record<string, unknown> & { __rowNum__?: number };

/** A cell by its exact header, else by a header equal to it once trimmed. */
function cell(row: SheetRow, column: string): unknown {
  if (column in row) return row[column];
  const key = Object.keys(row).find((header) => header.trim() === column);
  return key === undefined ? undefined : row[key];
}

const cellText = (value: unknown) => (value === undefined || value === null ? '' : String(value));
const isBlank = (value: unknown) => cellText(value).trim() === '';

function sortOrderOf(value: unknown, rowNumber: number): number | undefined {
  if (isBlank(value)) return undefined;
  const number = typeof value === 'number' ? value : Number(cellText(value).trim());
  if (!Number.isInteger(number)) throw new Error(`第 ${rowNumber} 行排序必须为整数`);
  return number;
}

function importRow(row: SheetRow, position: number): ImportRow | undefined {
  const rowNumber = typeof row.__rowNum__ === 'number' ? row.__rowNum__ + 1 : position + 2;
  const values = COLUMNS.map((column) => cell(row, column));
  if (values.every(isBlank)) return undefined;
  const [categoryName, categoryType, title, content, sortOrder] = values;
  if (!isBlank(categoryType) && !PERSONAL_LABELS.has(cellText(categoryType).trim().toLowerCase())) {
    throw new Error(`第 ${rowNumber} 行“分类类别”填写错误：客服端仅支持个人资源，请填写“个人”或留空`);
  }
  return {
    rowNumber,
    categoryName: cellText(categoryName),
    categoryType: '个人',
    title: cellText(title),
    content: cellText(content),
    sortOrder: sortOrderOf(sortOrder, rowNumber),
  };
}

const startsWith = (bytes: Uint8Array, signature: readonly number[]) =>
  signature.every((byte, index) => bytes[index] === byte);

/** An .xlsx is a zip archive, an .xls a compound document; anything else is read as CSV text. */
const ZIP = [0x50, 0x4b, 0x03, 0x04];
const COMPOUND_DOCUMENT = [0xd0, 0xcf, 0x11, 0xe0];

/**
 * A CSV file's text: UTF-8 with or without the byte-order mark (what most tools write), UTF-16
 * with its mark, and GB18030 when the bytes are no valid UTF-8 (what spreadsheet programs write
 * for Chinese on many desktops). Read as bytes, the reader would take it as Latin-1.
 */
export function csvText(bytes: Uint8Array): string {
  if (startsWith(bytes, [0xff, 0xfe])) return new TextDecoder('utf-16le').decode(bytes);
  if (startsWith(bytes, [0xfe, 0xff])) return new TextDecoder('utf-16be').decode(bytes);
  try {
    // The decoder drops a UTF-8 byte-order mark itself.
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('gb18030').decode(bytes);
  }
}

function readWorkbook(bytes: Uint8Array): WorkBook {
  if (startsWith(bytes, ZIP) || startsWith(bytes, COMPOUND_DOCUMENT)) return read(bytes, { type: 'array' });
  return read(csvText(bytes), { type: 'string' });
}

/** The rows to import from a spreadsheet's first sheet; a fault stops the whole import with its text. */
export function readImportRows(buffer: ArrayBuffer): ImportRow[] {
  if (buffer.byteLength > MAX_IMPORT_BYTES) throw new Error(TOO_LARGE_TEXT);
  const workbook = readWorkbook(new Uint8Array(buffer));
  const first = workbook.SheetNames[0];
  const sheet = first === undefined ? undefined : workbook.Sheets[first];
  if (!sheet) throw new Error('表格中没有可读取的工作表');
  const rows = utils.sheet_to_json<SheetRow>(sheet, { raw: true, defval: undefined });
  const chosen = rows.map(importRow).filter((row): row is ImportRow => row !== undefined);
  if (chosen.length === 0) throw new Error('表格中没有可导入的数据行');
  if (chosen.length > MAX_IMPORT_ROWS) throw new Error(`单次最多导入 ${MAX_IMPORT_ROWS} 行数据`);
  return chosen;
}

const GUIDE_ROWS = [
  ['客服端个人快捷资源导入说明'],
  ['字段', '填写规则'],
  ['分类名称', '可留空；留空时进入“未分类”'],
  ['分类类别', '仅填写“个人”或留空；客服端不能导入公有资源'],
  ['标题', '必填'],
  ['内容', '必填；支持文字或安全的富文本 HTML'],
  ['排序', '填写 0 到 999999 的整数，数值越大越靠前'],
];

/** The export workbook: the resources in the import's columns, then the filling guide. */
export function buildExportWorkbook(rows: AssistExportRow[]): WorkBook {
  const records = rows.map((row) => ({
    分类名称: row.categoryName.trim() || '未分类',
    分类类别: '个人',
    标题: row.title,
    内容: row.content,
    排序: row.sortOrder,
  }));
  const resources = utils.json_to_sheet(records, { header: [...COLUMNS] });
  resources['!cols'] = [20, 12, 28, 80, 10].map((wch) => ({ wch }));
  const guide = utils.aoa_to_sheet(GUIDE_ROWS);
  guide['!cols'] = [18, 58].map((wch) => ({ wch }));
  const workbook = utils.book_new();
  utils.book_append_sheet(workbook, resources, '个人快捷资源');
  utils.book_append_sheet(workbook, guide, '填写说明');
  return workbook;
}

export function workbookBytes(workbook: WorkBook): Uint8Array {
  return new Uint8Array(write(workbook, { type: 'array', bookType: 'xlsx', compression: true }) as ArrayBuffer);
}

export const exportFileName = (now: Date) => `个人快捷资源_${now.toISOString().slice(0, 10)}.xlsx`;
