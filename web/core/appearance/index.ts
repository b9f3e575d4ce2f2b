export { createAppearanceStore } from './appearanceStore';
export type {
  AppearanceBridge,
  AppearanceDeps,
  AppearanceSnapshot,
  AppearanceStore,
  CurrentStyle,
} from './appearanceStore';
export { COLOR_PRESETS, STYLE_OPTIONS, resolveStyleKey } from './appearanceStyles';
export type { ColorPreset, StyleKey, StyleOption } from './appearanceStyles';
export { mixColor, normalizeHexColor, withAlpha } from './colorMath';
export { buildAntdTheme } from './antdTheme';
