import { act, type ReactElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ImageBubble } from './ImageBubble';

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const roots: Root[] = [];

function render(element: ReactElement) {
  const container = document.createElement('div');
  document.body.appendChild(container);
  const root = createRoot(container);
  roots.push(root);
  act(() => root.render(element));
  return {
    container,
    rerender: (next: ReactElement) => act(() => root.render(next)),
  };
}

// Detached preload images, to finish by hand.
const preloads: HTMLImageElement[] = [];
const NativeImage = window.Image;

afterEach(() => {
  for (const root of roots.splice(0)) act(() => root.unmount());
  document.body.replaceChildren();
  preloads.length = 0;
  window.Image = NativeImage;
});

function trackPreloads() {
  window.Image = class extends NativeImage {
    constructor() {
      super();
      preloads.push(this);
    }
  } as typeof Image;
}

function shownImage(container: HTMLElement): HTMLImageElement {
  return container.querySelector('img.imagePreview') as HTMLImageElement;
}

describe('ImageBubble', () => {
  it('keeps the old image and its frame until the new source has loaded', async () => {
    trackPreloads();
    const settled = vi.fn();
    const { container, rerender } = render(
      <ImageBubble src="https://cdn.example.cn/preview.png" onLayoutSettled={settled} />,
    );
    const image = shownImage(container);
    expect(image.alt).toBe('图片');
    Object.defineProperty(image, 'offsetWidth', { configurable: true, value: 240 });
    Object.defineProperty(image, 'offsetHeight', { configurable: true, value: 120 });
    act(() => {
      image.dispatchEvent(new Event('load'));
    });
    const bubble = container.firstElementChild as HTMLElement;
    expect(bubble.className).toBe('imageBubble imageBubbleFramed');
    expect(bubble.style.width).toBe('240px');
    expect(bubble.style.aspectRatio).toBe('240 / 120');

    rerender(<ImageBubble src="https://cdn.example.cn/uploaded.png" onLayoutSettled={settled} />);
    expect(shownImage(container).getAttribute('src')).toBe('https://cdn.example.cn/preview.png');
    expect(preloads).toHaveLength(1);
    const preload = preloads[0]!;
    expect(preload.decoding).toBe('async');
    preload.decode = () => Promise.reject(new Error('not decodable'));
    const before = settled.mock.calls.length;
    await act(async () => {
      preload.onload?.(new Event('load'));
      await Promise.resolve();
    });
    expect(shownImage(container).getAttribute('src')).toBe('https://cdn.example.cn/uploaded.png');
    expect(settled.mock.calls.length).toBeGreaterThan(before);
    expect(bubble.style.width).toBe('240px');
  });

  it('drops a preload replaced by a newer source', async () => {
    trackPreloads();
    const { container, rerender } = render(<ImageBubble src="a.png" alt="截图" />);
    rerender(<ImageBubble src="b.png" alt="截图" />);
    rerender(<ImageBubble src="c.png" alt="截图" />);
    expect(preloads).toHaveLength(2);
    await act(async () => {
      preloads[0]!.onerror?.(new Event('error'));
      preloads[1]!.onerror?.(new Event('error'));
      await Promise.resolve();
    });
    expect(preloads[0]!.onerror).toBeNull();
    expect(shownImage(container).getAttribute('src')).toBe('c.png');
    expect(shownImage(container).alt).toBe('截图');
  });
});
