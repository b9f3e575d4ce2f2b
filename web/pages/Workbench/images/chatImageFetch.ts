export const CHAT_IMAGE_SIZE_LIMIT = 20 * 1024 * 1024;
export const CHAT_IMAGE_FETCH_TIMEOUT_MS = 15_000;

const TOO_LARGE = '图片超过 20MB，无法复制或保存';
const UNSUPPORTED_FORMAT = '图片格式不受支持或文件已失效，请使用 PNG、JPEG、GIF 或 WebP 图片';

/** The absolute address when it is http(s) or a blob of this page's origin, without credentials. */
export function checkChatImageUrl(url: string): string {
  const resolved = new URL(url, window.location.href);
  const schemeFits =
    resolved.protocol === 'http:' ||
    resolved.protocol === 'https:' ||
    (resolved.protocol === 'blob:' && resolved.origin === window.location.origin);
  if (!schemeFits || resolved.username || resolved.password) throw new Error('图片地址不受支持');
  return resolved.href;
}

function startsWith(bytes: Uint8Array, text: string, at = 0): boolean {
  if (bytes.length < at + text.length) return false;
  for (let i = 0; i < text.length; i += 1) {
    if (bytes[at + i] !== text.charCodeAt(i)) return false;
  }
  return true;
}

/** The content type by the first 12 bytes; BMP and everything else is not accepted in a browser. */
export function sniffImageType(bytes: Uint8Array): string | undefined {
  if (bytes[0] === 137 && startsWith(bytes, 'PNG', 1)) return 'image/png';
  if (bytes[0] === 255 && bytes[1] === 216 && bytes[2] === 255) return 'image/jpeg';
  if (startsWith(bytes, 'GIF87a') || startsWith(bytes, 'GIF89a')) return 'image/gif';
  if (startsWith(bytes, 'RIFF') && startsWith(bytes, 'WEBP', 8)) return 'image/webp';
  return undefined;
}

async function readLimited(body: ReadableStream<Uint8Array>, abort: () => void): Promise<Uint8Array<ArrayBuffer>> {
  const reader = body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.byteLength;
      if (total > CHAT_IMAGE_SIZE_LIMIT) {
        abort();
        throw new Error(TOO_LARGE);
      }
      chunks.push(value);
    }
  } finally {
    reader.releaseLock();
  }
  const joined = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    joined.set(chunk, offset);
    offset += chunk.byteLength;
  }
  return joined;
}

function fetchFailure(error: unknown): unknown {
  if ((error as { name?: unknown } | null)?.name === 'AbortError') return new Error('图片读取超时，请稍后重试');
  if (error instanceof TypeError) return new Error('图片读取失败，请检查网络或图片服务器的跨域访问设置');
  return error;
}

/** The image by the browser's fetch, within 20 MiB and 15 s, typed by its signature. */
export async function fetchChatImage(url: string): Promise<Blob> {
  const address = checkChatImageUrl(url);
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), CHAT_IMAGE_FETCH_TIMEOUT_MS);
  try {
    const response = await fetch(address, {
      mode: 'cors',
      credentials: 'same-origin',
      cache: 'no-store',
      referrerPolicy: 'no-referrer',
      signal: controller.signal,
    });
    if (!response.ok) throw new Error(`图片读取失败（HTTP ${response.status}）`);
    if (Number(response.headers.get('Content-Length')) > CHAT_IMAGE_SIZE_LIMIT) {
      controller.abort();
      throw new Error(TOO_LARGE);
    }
    if (!response.body) throw new Error('当前浏览器无法读取图片数据');
    const bytes = await readLimited(response.body, () => controller.abort());
    const type = sniffImageType(bytes.subarray(0, 12));
    if (!type) throw new Error(UNSUPPORTED_FORMAT);
    return new Blob([bytes], { type });
  } catch (error) {
    throw fetchFailure(error);
  } finally {
    clearTimeout(timer);
  }
}
