export interface RectLike {
  left: number;
  top: number;
  width: number;
  height: number;
}

interface Edges {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The highlight boxes of a selection: tiny boxes dropped, neighbours on one line joined. */
export function overlayRects(rects: readonly RectLike[]): RectLike[] {
  const sorted: Edges[] = rects
    .filter((rect) => rect.width > 0.5 && rect.height > 0.5)
    .map((rect) => ({ left: rect.left, top: rect.top, right: rect.left + rect.width, bottom: rect.top + rect.height }))
    .sort((a, b) => a.top - b.top || a.left - b.left);
  const merged: Edges[] = [];
  for (const rect of sorted) {
    const kept = merged[merged.length - 1];
    const joins =
      kept &&
      Math.abs(rect.top - kept.top) <= 1 &&
      Math.abs(rect.bottom - rect.top - (kept.bottom - kept.top)) <= 1 &&
      rect.left <= kept.right + 1.5;
    if (kept && joins) {
      kept.right = Math.max(kept.right, rect.right);
      kept.bottom = Math.max(kept.bottom, rect.bottom);
    } else {
      merged.push({ ...rect });
    }
  }
  return merged.map((rect) => ({
    left: rect.left,
    top: rect.top,
    width: rect.right - rect.left,
    height: rect.bottom - rect.top,
  }));
}
