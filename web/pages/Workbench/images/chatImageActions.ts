import { getApiBaseUrl } from '../../../core/api/apiBase';
import { SHELL_COMMANDS } from '../../../core/desktopPort/shellSeam';
import { isDesktopShell } from '../../../desktop';
import { loadNimbrelApi } from '../../../desktop/nimbrel';
import { checkChatImageUrl, fetchChatImage } from './chatImageFetch';
import { chatImageExtensions, chatImageFileName, extensionOfType, imageFileExtension } from './chatImageNames';
import { convertImageToPng } from './convertImageToPng';

export const DOWNLOAD_URL_LIFETIME_MS = 60_000;

/** The shell fetches with no page behind it: an address without a scheme takes the API's. */
function shellAddress(url: string): string {
  return url.startsWith('//') ? new URL(url, getApiBaseUrl()).href : url;
}

async function invokeShell(command: string, args: Record<string, unknown>): Promise<unknown> {
  try {
    return await loadNimbrelApi().invoke(command, args);
  } catch (error) {
    throw error instanceof Error ? error : new Error(String(error));
  }
}

function errorName(error: unknown): string | undefined {
  return error instanceof Error || error instanceof DOMException ? error.name : undefined;
}

/** Puts the image on the clipboard: the shell's download on the desktop, the page's own in a browser. */
export async function copyChatImage(url: string): Promise<void> {
  if (isDesktopShell) {
    await invokeShell(SHELL_COMMANDS.copyImageToClipboard, { url: shellAddress(url) });
    return;
  }
  if (!window.isSecureContext) throw new Error('复制图片需要通过 HTTPS 或 localhost 打开网页');
  if (typeof navigator.clipboard?.write !== 'function' || typeof ClipboardItem === 'undefined') {
    throw new Error('当前浏览器不支持复制图片，请使用新版 Chrome、Edge 或 Safari');
  }
  let fetchError: unknown;
  const png = fetchChatImage(url).then(convertImageToPng);
  png.catch((error: unknown) => {
    fetchError = error;
  });
  // The write starts within the click; the image follows as a promise.
  try {
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
  } catch (error) {
    await png.catch(() => undefined);
    if (fetchError !== undefined) throw fetchError;
    if (errorName(error) === 'NotAllowedError') {
      throw new Error('浏览器未允许复制图片，请允许剪贴板权限并保持页面在前台后重试');
    }
    throw error;
  }
}

interface SaveFilePicker {
  (options: {
    suggestedName: string;
    types: { description: string; accept: Record<string, string[]> }[];
  }): Promise<{ name: string; createWritable(): Promise<WritableLike> }>;
}

interface WritableLike {
  write(data: Blob): Promise<void>;
  close(): Promise<void>;
  abort(): Promise<void>;
}

const PICKER_TYPES = [
  {
    description: '图片',
    accept: {
      'image/png': ['.png'],
      'image/jpeg': ['.jpg', '.jpeg'],
      'image/gif': ['.gif'],
      'image/webp': ['.webp'],
    },
  },
];

function fitsType(name: string, type: string): boolean {
  const extension = imageFileExtension(name);
  return type === 'image/jpeg' ? extension === 'jpg' || extension === 'jpeg' : extension === extensionOfType(type);
}

async function saveThroughPicker(picker: SaveFilePicker, url: string, fileName: string): Promise<boolean> {
  let handle: Awaited<ReturnType<SaveFilePicker>>;
  try {
    handle = await picker({ suggestedName: chatImageFileName(url, fileName), types: PICKER_TYPES });
  } catch (error) {
    if (errorName(error) === 'AbortError') return false;
    throw error;
  }
  const image = await fetchChatImage(url);
  if (!fitsType(handle.name, image.type)) {
    const extension = extensionOfType(image.type);
    throw new Error(`图片实际格式为 ${extension.toUpperCase()}，请重新另存为并使用 .${extension} 后缀`);
  }
  const writable = await handle.createWritable();
  try {
    await writable.write(image);
    await writable.close();
  } catch (error) {
    await writable.abort().catch(() => undefined);
    throw error;
  }
  return true;
}

async function saveAsDownload(url: string, fileName: string): Promise<'download'> {
  const image = await fetchChatImage(url);
  const name = chatImageFileName(url, fileName).replace(/(\.[^.]*)?$/, `.${extensionOfType(image.type)}`);
  const objectUrl = URL.createObjectURL(image);
  const link = document.createElement('a');
  link.href = objectUrl;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(objectUrl), DOWNLOAD_URL_LIFETIME_MS);
  return 'download';
}

/** Saves the image: true once written, false when the agent cancelled, "download" for a browser download. */
export async function saveChatImage(url: string, fileName: string): Promise<boolean | 'download'> {
  if (isDesktopShell) {
    const address = shellAddress(url);
    const path = await invokeShell('plugin:dialog|save', {
      options: {
        title: '图片另存为',
        defaultPath: chatImageFileName(address, fileName),
        filters: [{ name: '图片', extensions: [...chatImageExtensions] }],
      },
    });
    if (typeof path !== 'string' || !path) return false;
    await invokeShell(SHELL_COMMANDS.saveImageToPath, { url: address, path });
    return true;
  }
  checkChatImageUrl(url);
  const picker = (window as Window & { showSaveFilePicker?: SaveFilePicker }).showSaveFilePicker;
  if (typeof picker === 'function') return saveThroughPicker(picker.bind(window), url, fileName);
  return saveAsDownload(url, fileName);
}
