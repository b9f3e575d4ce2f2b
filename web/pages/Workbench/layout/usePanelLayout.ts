import {
  useCallback,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type MutableRefObject,
  type RefObject,
} from 'react';
import { PANEL_WIDTHS_KEY, readWorkbenchItem, writeWorkbenchItem } from '../workbenchStorage';
import {
  clampWidth,
  computePanelLayout,
  readStoredPanelWidths,
  RIGHT_MIN,
  sameLayout,
  type PanelLayout,
  type StoredPanelWidths,
} from './panelLayout';

type Panel = 'left' | 'right';

interface Drag {
  panel: Panel;
  pointerId: number;
  startX: number;
  startWidth: number;
  handle: HTMLElement;
  before: StoredPanelWidths;
  cursor: string;
  userSelect: string;
}

const KEY_STEP = 20;

function cssNumber(style: CSSStyleDeclaration, name: string, fallback: number): number {
  const value = parseFloat(style.getPropertyValue(name));
  return Number.isFinite(value) && value > 0 ? value : fallback;
}

/** What a separator's handlers work with: the hook's state and steps. */
interface SeparatorContext {
  layout: PanelLayout | undefined;
  rootRef: RefObject<HTMLElement>;
  drag: MutableRefObject<Drag | undefined>;
  stored: MutableRefObject<StoredPanelWidths | undefined>;
  setResizing(resizing: boolean): void;
  setWidth(panel: Panel, px: number): void;
  endDrag(commit: boolean): void;
  recompute(): void;
  store(): void;
}

/** Arrows step the border, Home and End take it to the ends; other keys leave it. */
function keyTarget(key: string, width: number, direction: number, min: number, max: number) {
  if (key === 'ArrowRight') return width + KEY_STEP * direction;
  if (key === 'ArrowLeft') return width - KEY_STEP * direction;
  if (key === 'Home') return min;
  if (key === 'End') return max;
  return undefined;
}

/** A separator's attributes and handlers: drag, double click to the default, keys. */
function separatorHandlers(context: SeparatorContext, panel: Panel) {
  const { layout, rootRef, drag, stored, setResizing, setWidth, endDrag, recompute, store } = context;
  const width = layout ? layout[panel] : 0;
  const min = panel === 'left' ? (layout?.leftMin ?? 0) : RIGHT_MIN;
  const max = panel === 'left' ? (layout?.leftMax ?? 0) : (layout?.rightMax ?? 0);
  // ArrowRight moves the border right: a wider list, a narrower detail panel.
  const direction = panel === 'left' ? 1 : -1;
  return {
    role: 'separator',
    tabIndex: 0,
    'aria-label': panel === 'left' ? '调整聊天列表宽度' : '调整右侧面板宽度',
    'aria-orientation': 'vertical' as const,
    'aria-valuemin': min,
    'aria-valuemax': max,
    'aria-valuenow': width,
    title: '左右拖动调整宽度，双击恢复默认',
    onPointerDown: (event: React.PointerEvent<HTMLElement>) => {
      if (event.button !== 0 || drag.current || !layout) return;
      event.preventDefault();
      const handle = event.currentTarget;
      handle.focus({ preventScroll: true });
      const root = rootRef.current;
      drag.current = {
        panel,
        pointerId: event.pointerId,
        startX: event.clientX,
        startWidth: width,
        handle,
        before: { ...stored.current },
        cursor: root?.style.cursor ?? '',
        userSelect: root?.style.userSelect ?? '',
      };
      if (root) {
        root.style.cursor = 'col-resize';
        root.style.userSelect = 'none';
      }
      handle.setPointerCapture?.(event.pointerId);
      setResizing(true);
    },
    onPointerMove: (event: React.PointerEvent<HTMLElement>) => {
      const active = drag.current;
      if (!active || active.pointerId !== event.pointerId) return;
      event.preventDefault();
      const moved = event.clientX - active.startX;
      setWidth(panel, active.panel === 'left' ? active.startWidth + moved : active.startWidth - moved);
    },
    onPointerUp: (event: React.PointerEvent<HTMLElement>) => {
      if (drag.current?.pointerId === event.pointerId) endDrag(true);
    },
    onPointerCancel: () => endDrag(false),
    onLostPointerCapture: () => endDrag(true),
    onDoubleClick: () => {
      endDrag(true);
      const next = { ...stored.current };
      delete next[panel];
      stored.current = next;
      recompute();
      store();
    },
    onKeyDown: (event: React.KeyboardEvent<HTMLElement>) => {
      if (event.key === 'Escape') return endDrag(false);
      const target = keyTarget(event.key, width, direction, min, max);
      if (target === undefined) return;
      event.preventDefault();
      setWidth(panel, target);
      store();
    },
  };
}

/** The three regions' widths: measured from the page root, moved by drag and keys, kept in storage. */
export function usePanelLayout(rootRef: RefObject<HTMLElement>, collapsed: boolean) {
  const stored = useRef<StoredPanelWidths>();
  stored.current ??= readStoredPanelWidths(readWorkbenchItem(PANEL_WIDTHS_KEY));
  const drag = useRef<Drag>();
  const [layout, setLayout] = useState<PanelLayout>();
  const [resizing, setResizing] = useState(false);
  const layoutRef = useRef(layout);
  layoutRef.current = layout;

  const recompute = useCallback(() => {
    const root = rootRef.current;
    if (!root) return;
    const style = getComputedStyle(root);
    const next = computePanelLayout(
      root.clientWidth,
      {
        list: cssNumber(style, '--workbench-list-default', 280),
        detail: cssNumber(style, '--workbench-detail-default', 360),
        listMinimum: cssNumber(style, '--workbench-list-minimum', 220),
      },
      stored.current ?? {},
      collapsed,
    );
    setLayout((current) => (sameLayout(current, next) ? current : next));
  }, [rootRef, collapsed]);

  const store = () => writeWorkbenchItem(PANEL_WIDTHS_KEY, JSON.stringify(stored.current ?? {}));

  const setWidth = useCallback(
    (panel: Panel, px: number) => {
      const current = layoutRef.current;
      if (!current || (panel === 'right' && !current.rightVisible)) return;
      const width =
        panel === 'left'
          ? clampWidth(px, current.leftMin, current.leftMax)
          : clampWidth(px, RIGHT_MIN, current.rightMax);
      stored.current = { ...stored.current, [panel]: width };
      recompute();
    },
    [recompute],
  );

  const endDrag = useCallback(
    (commit: boolean) => {
      const active = drag.current;
      if (!active) return;
      drag.current = undefined;
      const root = rootRef.current;
      if (root) {
        root.style.cursor = active.cursor;
        root.style.userSelect = active.userSelect;
      }
      if (active.handle.hasPointerCapture?.(active.pointerId)) active.handle.releasePointerCapture(active.pointerId);
      if (commit) store();
      else stored.current = active.before;
      setResizing(false);
      recompute();
    },
    [rootRef, recompute],
  );

  useLayoutEffect(() => {
    const root = rootRef.current;
    if (!root) return;
    setResizing(false);
    const handler = () => {
      endDrag(true);
      recompute();
    };
    handler();
    const sizes = typeof ResizeObserver === 'undefined' ? undefined : new ResizeObserver(handler);
    sizes?.observe(root);
    const styleSwitch = new MutationObserver(handler);
    styleSwitch.observe(document.documentElement, { attributes: true, attributeFilter: ['data-agent-style'] });
    const blur = () => endDrag(true);
    window.addEventListener('resize', handler);
    window.addEventListener('blur', blur);
    return () => {
      sizes?.disconnect();
      styleSwitch.disconnect();
      window.removeEventListener('resize', handler);
      window.removeEventListener('blur', blur);
      if (drag.current) endDrag(true);
    };
  }, [rootRef, recompute, endDrag]);

  const separatorProps = (panel: Panel) =>
    separatorHandlers({ layout, rootRef, drag, stored, setResizing, setWidth, endDrag, recompute, store }, panel);

  const style: CSSProperties | undefined = layout
    ? ({
        '--workbench-list-width': `${layout.left}px`,
        '--workbench-right-width': `${layout.right}px`,
      } as CSSProperties)
    : undefined;
  return {
    ready: layout !== undefined,
    resizing,
    drawerMode: layout?.drawerMode ?? false,
    rightVisible: layout ? layout.rightVisible : !collapsed,
    style,
    separatorProps,
  };
}
