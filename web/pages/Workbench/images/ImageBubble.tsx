import { Image } from 'antd';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import styles from './ImageBubble.module.css';

export interface ImageBubbleProps {
  src: string;
  alt?: string;
  onLayoutSettled?: () => void;
}

interface FrameSize {
  width: number;
  height: number;
}

/** Preloads the source and answers once it loaded and decoded (or failed); the cancel stops it. */
function preload(src: string, done: () => void): () => void {
  let cancelled = false;
  const image = new window.Image();
  image.decoding = 'async';
  const finish = () => {
    if (!cancelled) done();
  };
  image.onload = () => {
    // A failed decode still finishes: the image shows as the browser has it.
    void Promise.resolve(typeof image.decode === 'function' ? image.decode() : undefined)
      .catch(() => undefined)
      .then(finish);
  };
  image.onerror = finish;
  image.src = src;
  return () => {
    cancelled = true;
    image.onload = null;
    image.onerror = null;
  };
}

/** An image message: a replaced source shows only once loaded, and the first size frames it for good. */
export function ImageBubble({ src, alt, onLayoutSettled }: ImageBubbleProps) {
  const [shownSrc, setShownSrc] = useState(src);
  const [frame, setFrame] = useState<FrameSize>();
  const takenSrc = useRef(src);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (src === takenSrc.current) return undefined;
    takenSrc.current = src;
    return preload(src, () => setShownSrc(src));
  }, [src]);

  useLayoutEffect(() => {
    onLayoutSettled?.();
  }, [shownSrc, onLayoutSettled]);

  const onLoad = () => {
    const image = box.current?.querySelector('img');
    if (!frame && image && image.offsetWidth > 0 && image.offsetHeight > 0) {
      setFrame({ width: image.offsetWidth, height: image.offsetHeight });
    }
    onLayoutSettled?.();
  };

  return (
    <div
      ref={box}
      className={frame ? `${styles.imageBubble} ${styles.imageBubbleFramed}` : styles.imageBubble}
      style={frame ? { width: `${frame.width}px`, aspectRatio: `${frame.width} / ${frame.height}` } : undefined}
    >
      <Image
        src={shownSrc}
        alt={alt || '图片'}
        className={styles.imagePreview}
        onLoad={onLoad}
        preview={{ mask: '查看图片', src }}
      />
    </div>
  );
}
