import { getDesktopBridge, isDesktopShell } from './getDesktopBridge';

const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

function startDownload(bytes: Uint8Array, fileName: string): void {
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: XLSX_TYPE }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken its copy once the click has been handled.
  window.setTimeout(() => URL.revokeObjectURL(url), 0);
}

/**
 * Saves a workbook as a download. In the shell the answer waits for the file to be written
 * (false when the agent cancels the save dialog); a browser writes it on its own.
 */
export async function saveSpreadsheet(bytes: Uint8Array, fileName: string): Promise<boolean> {
  if (!isDesktopShell) {
    startDownload(bytes, fileName);
    return true;
  }
  const bridge = await getDesktopBridge();
  let unsubscribe: () => void = () => undefined;
  try {
    const finished = new Promise<boolean>((resolve, reject) => {
      void bridge
        .onDownloadFinished((outcome) => {
          if (outcome.fileName !== fileName) return;
          if (outcome.state === 'failed') reject(new Error(outcome.error || '快捷资源导出失败'));
          else resolve(outcome.state === 'completed');
        })
        .then((stop) => {
          unsubscribe = stop;
          startDownload(bytes, fileName);
        }, reject);
    });
    return await finished;
  } finally {
    unsubscribe();
  }
}
