/** The most rows one import sends. */
export const MAX_IMPORT_ROWS = 1000;

/**
 * The largest file a 1,000-row import can come in, refused before it is read: per row a category
 * name of at most 50 characters, a category label ("personal", 8), a title of at most 100, a sort
 * order of at most 6 digits and a content of up to 2,000 characters of HTML; 3 bytes a character
 * (UTF-8 for Chinese; GB18030 and the spreadsheet formats take fewer), 16 bytes of quotes, commas
 * and line end, and as much again for the header row. About 6.5 MB: a file larger than that holds
 * more than an import takes, and would only keep the window busy before "单次最多导入 1000 行数据".
 */
const ROW_BYTES = 3 * (50 + 8 + 100 + 6 + 2000) + 16;
export const MAX_IMPORT_BYTES = (MAX_IMPORT_ROWS + 1) * ROW_BYTES;

export const TOO_LARGE_TEXT = `文件过大：单次最多导入 ${MAX_IMPORT_ROWS} 行数据，文件不能超过 ${Math.floor(MAX_IMPORT_BYTES / 1024 / 1024)} MB`;
