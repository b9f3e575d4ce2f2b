import type { ImportRow } from '../api/client/assistResources';
import { MAX_IMPORT_BYTES, TOO_LARGE_TEXT } from './importLimits';
import type { ImportRowsAnswer } from './importRowsWorker';

const readBytes = (file: Blob) =>
  new Promise<ArrayBuffer>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error ?? new Error('文件读取失败'));
    reader.readAsArrayBuffer(file);
  });

function readInWorker(bytes: ArrayBuffer): Promise<ImportRow[]> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./importRowsWorker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<ImportRowsAnswer>) => {
      worker.terminate();
      const answer = event.data;
      if ('rows' in answer) resolve(answer.rows);
      else reject(new Error(answer.error));
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      reject(new Error('表格读取失败，请稍后重试'));
    };
    worker.postMessage(bytes, [bytes]);
  });
}

/**
 * The rows of an import file. A file larger than an import can be is refused before it is read;
 * the rest is parsed in a worker, so that the window stays responsive meanwhile (where there is no
 * worker, as under the unit tests' document, on this thread).
 */
export async function readImportFile(file: Blob): Promise<ImportRow[]> {
  if (file.size > MAX_IMPORT_BYTES) throw new Error(TOO_LARGE_TEXT);
  const bytes = await readBytes(file);
  if (typeof Worker === 'undefined') return (await import('./resourceSheet')).readImportRows(bytes);
  return readInWorker(bytes);
}
