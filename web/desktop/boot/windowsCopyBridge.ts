import { errorText } from '../errorText';
import { getDesktopBridge } from '../getDesktopBridge';
import { loadNimbrelApi } from '../nimbrel';
import { createSerialQueue } from '../serialQueue';
import { canInstall } from './guardFlags';
import { editableFieldOf, isBlank, selectedRange } from './selectors';
import { copyTextOf } from './textSegments';

export const CLIPBOARD_WRITE_FAILED = 'clipboard.windows_write_failed';

export type ClipboardTextWriter = (text: string) => Promise<void>;

async function writeWithPlugin(text: string): Promise<void> {
  await loadNimbrelApi().invoke('plugin:clipboard|write_text', { text });
}

function reportWriteFailure(error: unknown): void {
  console.error('[clipboard] Windows 系统剪贴板写入失败', error);
  getDesktopBridge()
    .then((bridge) => bridge.logDiagnostic(CLIPBOARD_WRITE_FAILED, { error: errorText(error) }))
    .catch(() => undefined);
}

/** The text a copy outside editable fields puts on the system clipboard. */
export function windowsCopyText(selection: Selection | null): string {
  const range = selectedRange(selection);
  const text = (range && copyTextOf(range)) || (selection?.toString() ?? '');
  return text.replace(/\r\n?/g, '\n').replace(/\u00a0/g, ' ');
}

/**
 * Copies outside editable fields go to the system clipboard through the shell's clipboard, one
 * write after another, so a later copy never lands before an earlier one.
 */
export function installWindowsCopyBridge(writeText: ClipboardTextWriter = writeWithPlugin): void {
  if (!canInstall('__ondaroWindowsClipboardBridgeInstalled')) return;
  window.__ondaroWindowsClipboardBridgeInstalled = true;
  const queue = createSerialQueue();
  document.addEventListener(
    'copy',
    (event) => {
      if (editableFieldOf(event.target as Node | null)) return;
      const text = windowsCopyText(document.getSelection());
      if (isBlank(text)) return;
      if (event.clipboardData) {
        try {
          event.clipboardData.clearData();
          event.clipboardData.setData('text/plain', text);
          event.preventDefault();
        } catch {
          // The page's own copy goes ahead; the shell's write below still runs.
        }
      }
      setTimeout(() => {
        queue(() => writeText(text)).catch(reportWriteFailure);
      }, 0);
    },
    true,
  );
}
