import { message } from 'antd';
import { useState } from 'react';
import { failureMessage } from '../widgets';
import { importErrorLines, importSummary } from './library';
import type { LibraryApi, SaveSpreadsheet, WarnDialog } from './libraryTypes';
import { readImportFile } from './readImportFile';

/**
 * Importing personal resources from a spreadsheet and exporting them to one. Each shows its own
 * outcome (a partial import as a warning dialog) and never rejects.
 */
export function useLibraryTransfer(
  api: LibraryApi,
  {
    warn,
    saveSpreadsheet,
    refresh,
  }: { warn: WarnDialog; saveSpreadsheet: SaveSpreadsheet; refresh: () => Promise<void> },
) {
  const [importing, setImporting] = useState(false);
  const [exporting, setExporting] = useState(false);

  const importFile = async (file: Blob) => {
    setImporting(true);
    try {
      const rows = await readImportFile(file);
      const answer = (await api.importAssistResources(rows)).data ?? {
        createdCount: 0,
        updatedCount: 0,
        skippedCount: 0,
        errors: [],
      };
      const summary = importSummary(answer);
      if (answer.skippedCount > 0) warn('导入完成，部分数据已跳过', [summary, ...importErrorLines(answer)]);
      else void message.success(summary);
      await refresh();
    } catch (error) {
      void message.error(failureMessage(error, '快捷资源导入失败'));
    } finally {
      setImporting(false);
    }
  };

  const exportFile = async () => {
    setExporting(true);
    try {
      const sheet = await import('./resourceSheet');
      const rows = (await api.exportAssistResources()).data?.rows ?? [];
      const saved = await saveSpreadsheet(
        sheet.workbookBytes(sheet.buildExportWorkbook(rows)),
        sheet.exportFileName(new Date()),
      );
      if (saved) void message.success(`已导出 ${rows.length} 条个人快捷资源`);
    } catch (error) {
      void message.error(failureMessage(error, '快捷资源导出失败'));
    } finally {
      setExporting(false);
    }
  };

  return { importing, exporting, importFile, exportFile };
}
