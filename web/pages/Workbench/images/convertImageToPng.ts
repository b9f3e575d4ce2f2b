export const PNG_CONVERSION_PIXEL_LIMIT = 32_000_000;

function loadImage(image: HTMLImageElement, src: string): Promise<void> {
  return new Promise((resolve, reject) => {
    image.onload = () => resolve();
    image.onerror = () => reject(new Error('图片解码失败，无法复制'));
    image.src = src;
  });
}

function exportPng(canvas: HTMLCanvasElement): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

/** The image redrawn as PNG, the one type every clipboard takes. */
export async function convertImageToPng(blob: Blob): Promise<Blob> {
  const objectUrl = URL.createObjectURL(blob);
  const image = new Image();
  const canvas = document.createElement('canvas');
  try {
    await loadImage(image, objectUrl);
    const { naturalWidth: width, naturalHeight: height } = image;
    if (width === 0 || height === 0 || width * height > PNG_CONVERSION_PIXEL_LIMIT) {
      throw new Error('图片像素过大或已损坏，无法复制，请使用另存为');
    }
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('当前浏览器不支持图片复制转换');
    context.drawImage(image, 0, 0);
    const png = await exportPng(canvas);
    if (!png) throw new Error('图片转换失败，无法复制');
    return png;
  } finally {
    image.onload = null;
    image.onerror = null;
    URL.revokeObjectURL(objectUrl);
    canvas.width = 0;
    canvas.height = 0;
  }
}
