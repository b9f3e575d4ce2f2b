import { resolveStyleKey, styleOption, type StyleKey } from './appearanceStyles';
import { normalizeHexColor } from './colorMath';
import { pageStorage } from '../session/localSession';
import { asRecord } from '../records/readers';

export const STYLE_KEY = 'agent-style';
export const COLORS_KEY = 'agent-style-colors';
export const COLORS_VERSION_KEY = 'agent-style-colors-version';
export const COLORS_VERSION = '2';
// The classic style's former default colour; records written before the version stand for the new default.
const FORMER_CLASSIC_DEFAULT = '#E1251B';

export type StyleColors = Partial<Record<StyleKey, string>>;

// Storage may be switched off or full: the choices then last for the page's life only.
function read(key: string): string | null {
  try {
    return pageStorage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function write(key: string, value: string): void {
  try {
    pageStorage()?.setItem(key, value);
  } catch {
    // kept in memory only
  }
}

export function readStoredStyle(): StyleKey {
  return resolveStyleKey(read(STYLE_KEY));
}

export function readStoredColors(): StyleColors {
  const raw = read(COLORS_KEY);
  if (raw === null) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return {};
  }
  const record = asRecord(parsed);
  const corvane = normalizeHexColor(record.corvane, styleOption('corvane').defaultPrimary);
  const versioned = read(COLORS_VERSION_KEY) !== null;
  return {
    default: normalizeHexColor(record.default, styleOption('default').defaultPrimary),
    corvane: corvane === FORMER_CLASSIC_DEFAULT && !versioned ? styleOption('corvane').defaultPrimary : corvane,
  };
}

export function storeStyle(key: StyleKey): void {
  write(STYLE_KEY, key);
}

export function storeColors(colors: StyleColors): void {
  write(COLORS_KEY, JSON.stringify(colors));
  write(COLORS_VERSION_KEY, COLORS_VERSION);
}

/** The colour in use for a style: its own remembered one, else the style's default. */
export function themeColorOf(colors: StyleColors, key: StyleKey): string {
  const { defaultPrimary } = styleOption(key);
  return normalizeHexColor(colors[key], defaultPrimary);
}
