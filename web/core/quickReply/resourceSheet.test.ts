import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { read, utils, write } from '@e965/xlsx';
import { describe, expect, it, vi } from 'vitest';
import { MAX_IMPORT_BYTES, TOO_LARGE_TEXT } from './importLimits';
import { readImportFile } from './readImportFile';
import { buildExportWorkbook, exportFileName, readImportRows, workbookBytes } from './resourceSheet';

const fixture = (name: string) => {
  const bytes = readFileSync(resolve(__dirname, 'fixtures', name));
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
};

const HEADER = ['分类名称', '分类类别', '标题', '内容', '排序'];

function sheetBytes(rows: unknown[][], bookType: 'xlsx' | 'csv' = 'xlsx'): ArrayBuffer {
  const workbook = utils.book_new();
  utils.book_append_sheet(workbook, utils.aoa_to_sheet(rows), 'S');
  const written: unknown = write(workbook, { type: 'array', bookType });
  return typeof written === 'string' ? new TextEncoder().encode(written).buffer : (written as ArrayBuffer);
}

describe('readImportRows', () => {
  it('reads rows by header, accepts personal labels, skips blank rows and numbers rows as the sheet does', () => {
    const rows = readImportRows(
      sheetBytes([
        [' 分类名称 ', '分类类别', '标题', '内容', '排序'],
        ['售前', 'Personal', '欢迎', '<p>您好</p>', 3],
        [],
        ['', '', '', '', ''],
        ['', '私有', '再见', '再见啦', ''],
      ]),
    );
    expect(rows).toEqual([
      { rowNumber: 2, categoryName: '售前', categoryType: '个人', title: '欢迎', content: '<p>您好</p>', sortOrder: 3 },
      { rowNumber: 5, categoryName: '', categoryType: '个人', title: '再见', content: '再见啦', sortOrder: undefined },
    ]);
  });

  it.each([
    [
      'a team label',
      [['售前', '公有', '欢迎', '您好', 1]],
      '第 2 行“分类类别”填写错误：客服端仅支持个人资源，请填写“个人”或留空',
    ],
    ['a fractional sort order', [['售前', '', '欢迎', '您好', 3.5]], '第 2 行排序必须为整数'],
    ['a sort order in words', [[], ['售前', '', '欢迎', '您好', '十']], '第 3 行排序必须为整数'],
    ['only blank rows', [['', '', '', '', '']], '表格中没有可导入的数据行'],
    [
      '1,001 rows',
      Array.from({ length: 1001 }, (_, index) => ['', '', `t${index}`, 'c', index]),
      '单次最多导入 1000 行数据',
    ],
  ])('stops on %s', (_name, body, text) => {
    expect(() => readImportRows(sheetBytes([HEADER, ...body]))).toThrow(text);
  });

  it.each([
    ['UTF-8 without a byte-order mark', 'utf8.csv'],
    ['UTF-8 with a byte-order mark', 'utf8-bom.csv'],
    ['GB18030', 'gb18030.csv'],
    ['UTF-16 with its mark', 'utf16le.csv'],
  ])('reads a CSV file in %s', (_encoding, name) => {
    expect(readImportRows(fixture(name))).toEqual([
      {
        rowNumber: 2,
        categoryName: '售后',
        categoryType: '个人',
        title: '退款说明',
        content: '<p class="tip">请稍候，马上处理</p>',
        sortOrder: 7,
      },
    ]);
  });

  it('refuses a file larger than an import can be before reading it', async () => {
    expect(() => readImportRows(new ArrayBuffer(MAX_IMPORT_BYTES + 1))).toThrow(TOO_LARGE_TEXT);
    const large = new Blob([new Uint8Array(MAX_IMPORT_BYTES + 1)]);
    const read = vi.spyOn(FileReader.prototype, 'readAsArrayBuffer');
    await expect(readImportFile(large)).rejects.toThrow(TOO_LARGE_TEXT);
    expect(read).not.toHaveBeenCalled();
    read.mockRestore();
    await expect(readImportFile(new Blob([fixture('gb18030.csv')]))).resolves.toMatchObject([{ title: '退款说明' }]);
  });

  it('reads a CSV file', () => {
    const rows = readImportRows(sheetBytes([HEADER, ['售后', '个人', '退款', '请稍候', 7]], 'csv'));
    expect(rows).toMatchObject([{ rowNumber: 2, categoryName: '售后', title: '退款', sortOrder: 7 }]);
  });
});

describe('export workbook', () => {
  const exported = [
    {
      categoryName: '',
      categoryType: 'personal',
      title: '欢迎',
      content: '<p>您好<img src="a.png"></p>',
      sortOrder: 20,
    },
    { categoryName: '售后', categoryType: 'personal', title: '退款', content: '<p>请稍候</p>', sortOrder: 0 },
  ];

  it('writes the resources and the guide with their widths, and imports again', () => {
    const bytes = workbookBytes(buildExportWorkbook(exported));
    const workbook = read(bytes, { type: 'array', cellStyles: true });
    expect(workbook.SheetNames).toEqual(['个人快捷资源', '填写说明']);
    const first = workbook.Sheets['个人快捷资源']!;
    expect(utils.sheet_to_json(first, { header: 1 })[0]).toEqual(HEADER);
    expect(first['!cols']?.map((column) => column.wch)).toEqual([20, 12, 28, 80, 10]);
    expect(utils.sheet_to_json(workbook.Sheets['填写说明']!, { header: 1 })[1]).toEqual(['字段', '填写规则']);
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
    expect(readImportRows(buffer)).toEqual([
      {
        rowNumber: 2,
        categoryName: '未分类',
        categoryType: '个人',
        title: '欢迎',
        content: exported[0]!.content,
        sortOrder: 20,
      },
      {
        rowNumber: 3,
        categoryName: '售后',
        categoryType: '个人',
        title: '退款',
        content: '<p>请稍候</p>',
        sortOrder: 0,
      },
    ]);
  });

  it('names the file by the UTC date', () => {
    expect(exportFileName(new Date('2026-12-31T23:30:00-02:00'))).toBe('个人快捷资源_2027-01-01.xlsx');
  });
});
