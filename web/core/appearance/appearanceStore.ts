import { startTransition } from 'react';
import type { ThemeConfig } from 'antd';
import { browserBridge, type DesktopBridge } from '../desktopPort';
import type { OwnedStore } from '../stores/externalStore';
import { buildAntdTheme } from './antdTheme';
import { createAppearanceWriter } from './applyAppearance';
import {
  COLOR_PRESETS,
  STYLE_OPTIONS,
  resolveStyleKey,
  styleOption,
  type ColorPreset,
  type StyleKey,
  type StyleOption,
} from './appearanceStyles';
import { normalizeHexColor } from './colorMath';
import {
  readStoredColors,
  readStoredStyle,
  storeColors,
  storeStyle,
  themeColorOf,
  type StyleColors,
} from './storedAppearance';
import './appearance.css';

export const COLORS_WRITE_DELAY_MS = 140;

export interface CurrentStyle extends StyleOption {
  antdTheme: ThemeConfig;
}

export interface AppearanceSnapshot {
  styleKey: StyleKey;
  themeColor: string;
  currentStyle: CurrentStyle;
  styleOptions: readonly StyleOption[];
  colorPresets: readonly ColorPreset[];
  setStyle(key: string): void;
  setThemeColor(color: string): void;
  resetThemeColor(): void;
}

export type AppearanceStore = OwnedStore<AppearanceSnapshot>;

export type AppearanceBridge = Pick<DesktopBridge, 'isDesktop' | 'setTitlebarColor'>;

export interface AppearanceDeps {
  getBridge: () => Promise<AppearanceBridge>;
  requestFrame: (callback: () => void) => number;
  cancelFrame: (handle: number) => void;
}

function defaultDeps(): AppearanceDeps {
  return {
    getBridge: () => Promise.resolve(browserBridge),
    requestFrame: (callback) => window.requestAnimationFrame(callback),
    cancelFrame: (handle) => window.cancelAnimationFrame(handle),
  };
}

/**
 * The `appearance` store: style and theme colour, written to the document at once on every
 * change; readers get the newest change once per animation frame, as a low-priority render.
 */
export function createAppearanceStore(overrides: Partial<AppearanceDeps> = {}): AppearanceStore {
  const { getBridge, requestFrame, cancelFrame } = { ...defaultDeps(), ...overrides };
  const writer = createAppearanceWriter();
  const listeners = new Set<() => void>();
  let styleKey = readStoredStyle();
  let colors: StyleColors = readStoredColors();
  let colorsTimer: ReturnType<typeof setTimeout> | undefined;
  let frame: number | undefined;
  let disposed = false;

  const applyNow = (key: StyleKey, color: string) => {
    const titleBarColor = writer.apply(key, color);
    if (titleBarColor === undefined) return;
    getBridge()
      .then((bridge) => (bridge.isDesktop && !disposed ? bridge.setTitlebarColor(titleBarColor) : undefined))
      .catch(() => undefined);
  };

  const snapshotOf = (key: StyleKey, styleColors: StyleColors): AppearanceSnapshot => {
    const themeColor = themeColorOf(styleColors, key);
    return {
      styleKey: key,
      themeColor,
      currentStyle: { ...styleOption(key), primary: themeColor, antdTheme: buildAntdTheme(key, themeColor) },
      styleOptions: STYLE_OPTIONS,
      colorPresets: COLOR_PRESETS,
      setStyle,
      setThemeColor,
      resetThemeColor,
    };
  };
  let published = snapshotOf(styleKey, colors);

  // One pending slot: a burst of changes within a frame publishes only its newest state.
  const publishNextFrame = () => {
    if (disposed || frame !== undefined) return;
    frame = requestFrame(() => {
      frame = undefined;
      if (disposed) return;
      const next = snapshotOf(styleKey, colors);
      startTransition(() => {
        published = next;
        for (const listener of [...listeners]) listener();
      });
    });
  };

  function setStyle(value: string): void {
    const key = resolveStyleKey(value);
    if (key === styleKey) return;
    styleKey = key;
    storeStyle(key);
    applyNow(key, themeColorOf(colors, key));
    publishNextFrame();
  }

  function setThemeColor(value: string): void {
    const current = themeColorOf(colors, styleKey);
    const next = normalizeHexColor(value, current);
    if (next === current) return;
    colors = { ...colors, [styleKey]: next };
    if (colorsTimer !== undefined) clearTimeout(colorsTimer);
    colorsTimer = setTimeout(() => {
      colorsTimer = undefined;
      storeColors(colors);
    }, COLORS_WRITE_DELAY_MS);
    applyNow(styleKey, next);
    publishNextFrame();
  }

  function resetThemeColor(): void {
    setThemeColor(styleOption(styleKey).defaultPrimary);
  }

  applyNow(styleKey, themeColorOf(colors, styleKey));

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getSnapshot: () => published,
    dispose() {
      disposed = true;
      if (frame !== undefined) cancelFrame(frame);
      frame = undefined;
      writer.dispose();
    },
  };
}
