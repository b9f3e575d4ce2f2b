import { badgeText } from '../core/text/badgeText';
export const OVERLAY_ICON_FAILED = '无法生成 Windows 未读角标图标';

const ICON_SIZE = 64;
const FONT_FAMILY = '-apple-system, BlinkMacSystemFont, Segoe UI, sans-serif';

type CanvasFactory = () => HTMLCanvasElement | null;

const documentCanvas: CanvasFactory = () => (typeof document === 'undefined' ? null : document.createElement('canvas'));

function encodePng(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

/**
 * Draws the taskbar overlay for a count: a red disc with the label in white. Each label is drawn
 * once per page; null means there is nothing to draw on (no document or no 2-D context).
 */
export function createOverlayIconSource(makeCanvas: CanvasFactory = documentCanvas) {
  const cache = new Map<string, Uint8Array>();
  return async (count: number): Promise<Uint8Array | null> => {
    const label = badgeText(count);
    const cached = cache.get(label);
    if (cached) return cached;
    const canvas = makeCanvas();
    const context = canvas?.getContext('2d');
    if (!canvas || !context) return null;
    canvas.width = ICON_SIZE;
    canvas.height = ICON_SIZE;
    context.clearRect(0, 0, ICON_SIZE, ICON_SIZE);
    context.fillStyle = '#ff3b30';
    context.beginPath();
    context.arc(32, 32, 30, 0, Math.PI * 2);
    context.fill();
    context.fillStyle = '#ffffff';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.font = `700 ${label.length >= 3 ? 22 : 30}px ${FONT_FAMILY}`;
    context.fillText(label, 32, 34);
    const blob = await encodePng(canvas);
    if (!blob) throw new Error(OVERLAY_ICON_FAILED);
    const bytes = new Uint8Array(await blob.arrayBuffer());
    cache.set(label, bytes);
    return bytes;
  };
}

export type OverlayIconSource = ReturnType<typeof createOverlayIconSource>;
