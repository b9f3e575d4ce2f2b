import { styleOption, type StyleKey } from './appearanceStyles';
import { contrastRatio, mixColor, withAlpha } from './colorMath';

const WHITE = '#FFFFFF';
const INK = '#111827';
const BLACK = '#000000';
// WCAG AA for text: a status colour below it gives way to the bar's foreground.
const READABLE_CONTRAST = 4.5;

export type CssEntries = [name: string, value: string][];

export interface AppearanceVariables {
  /** The coloured window bars: written before the style attributes. */
  bars: CssEntries;
  /** Everything else the stylesheets read, written after them. */
  theme: CssEntries;
  /** The colour the shell paints its custom title bar with. */
  titleBarColor: string;
}

/** Every custom property and the title-bar colour of a style in a primary colour, in writing order. */
export function appearanceVariables(key: StyleKey, primary: string): AppearanceVariables {
  const { accent, warning } = styleOption(key);
  const classic = key === 'corvane';
  const hover = mixColor(primary, BLACK, 0.12);
  const deep = mixColor(primary, BLACK, 0.24);
  const logoSoft = mixColor(primary, WHITE, 0.18);
  const titleBarColor = mixColor(primary, WHITE, classic ? 0.97 : 0.88);

  const minContrast = (color: string) => Math.min(contrastRatio(color, deep), contrastRatio(color, primary));
  const fg = minContrast(WHITE) >= minContrast(INK) ? WHITE : INK;
  const status = (color: string) => (minContrast(color) >= READABLE_CONTRAST ? color : fg);
  const pick = (light: string, dark: string) => (classic ? dark : light);

  const bars: CssEntries = [
    ['--agent-windows-titlebar-bg', deep],
    ['--agent-windows-titlebar-gradient', `linear-gradient(to right, ${deep} 0%, ${primary} 100%)`],
    ['--agent-windows-titlebar-control-bg', primary],
    ['--agent-windows-rail-bg', `linear-gradient(to bottom, ${deep} 0%, ${primary} 100%)`],
    ['--agent-windows-rail-fg', fg],
    ['--agent-windows-titlebar-fg', fg],
    ['--agent-windows-titlebar-hover', withAlpha(fg, 0.12)],
    ['--agent-windows-titlebar-active', withAlpha(fg, 0.2)],
    ['--agent-windows-titlebar-divider', withAlpha(fg, 0.24)],
    ['--agent-windows-titlebar-success', status('#12B76A')],
    ['--agent-windows-titlebar-warning', status('#F79009')],
    ['--agent-windows-titlebar-danger', status('#F04438')],
  ];
  const theme: CssEntries = [
    ['--agent-primary', primary],
    ['--agent-primary-hover', hover],
    ['--agent-primary-deep', deep],
    ['--agent-primary-soft', withAlpha(primary, 0.08)],
    ['--agent-primary-shadow', withAlpha(primary, 0.14)],
    ['--agent-primary-fade', withAlpha(primary, 0.28)],
    ['--agent-accent', accent],
    ['--agent-logo-primary-soft', logoSoft],
    ['--agent-logo-accent-soft', mixColor(accent, WHITE, 0.22)],
    ['--agent-logo-accent-deep', mixColor(accent, BLACK, 0.14)],
    ['--agent-warning', warning],
    ['--agent-bg-a', withAlpha(primary, classic ? 0.05 : 0.06)],
    ['--agent-bg-b', withAlpha(accent, classic ? 0.04 : 0.05)],
    ['--agent-bg-start', pick(mixColor(primary, WHITE, 0.96), '#FFFFFF')],
    ['--agent-bg-mid', pick('#FBFCFF', '#FFFFFF')],
    ['--agent-bg-end', pick('#F7F8FB', '#F5F6F8')],
    ['--agent-card-bg', pick('rgba(255, 255, 255, 0.78)', '#FFFFFF')],
    ['--agent-card-border', pick('rgba(255, 255, 255, 0.78)', '#E5E6EB')],
    ['--agent-classic-canvas', '#F2F4F7'],
    ['--agent-classic-border', '#E5E6EB'],
    ['--agent-classic-divider', '#E6EBF3'],
    ['--agent-classic-hover', withAlpha(primary, 0.08)],
    ['--agent-nav-bg', pick('rgba(255, 255, 255, 0.78)', `linear-gradient(180deg, ${primary} 0%, ${deep} 100%)`)],
    ['--agent-nav-border', pick('#DDE3EC', 'transparent')],
    ['--agent-nav-fg', pick('#1D2129', '#FFFFFF')],
    ['--agent-nav-muted', pick('#263043', '#FFFFFF')],
    ['--agent-nav-hover-bg', pick('#DDE3EC', 'rgba(255, 255, 255, 0.12)')],
    ['--agent-nav-active-bg', pick('#CCD4E0', 'rgba(255, 255, 255, 0.18)')],
    ['--agent-nav-active-color', pick('#1D2129', '#FFFFFF')],
    ['--agent-nav-tool-bg', pick('#DDE3EC', 'rgba(255, 255, 255, 0.14)')],
    ['--agent-nav-divider', pick('#D4DAE4', 'rgba(255, 255, 255, 0.22)')],
    ['--agent-nav-active-line', pick(withAlpha(primary, 0.82), mixColor(primary, WHITE, 0.58))],
    [
      '--agent-active-gradient',
      `linear-gradient(120deg, ${primary} 0%, ${primary} 24%, ${accent} 72%, ${withAlpha(primary, 0.42)} 100%)`,
    ],
    ['--agent-message-gradient', `linear-gradient(135deg, ${primary} 0%, ${logoSoft} 100%)`],
  ];
  return { bars, theme, titleBarColor };
}
