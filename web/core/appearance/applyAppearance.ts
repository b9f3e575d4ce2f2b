import type { StyleKey } from './appearanceStyles';
import { appearanceVariables } from './appearanceVariables';

export const SWITCHING_MS = 120;

/**
 * Writes a style and colour onto the document's root at once. While the switching marker is set
 * the stylesheet turns transitions off, so a change repaints in one step. Answers the title-bar
 * colour for the shell.
 */
export function createAppearanceWriter() {
  let switchingTimer: ReturnType<typeof setTimeout> | undefined;

  return {
    apply(key: StyleKey, primary: string): string | undefined {
      if (typeof document === 'undefined') return undefined;
      const root = document.documentElement;
      const { bars, theme, titleBarColor } = appearanceVariables(key, primary);
      for (const [name, value] of bars) root.style.setProperty(name, value);
      if (switchingTimer !== undefined) clearTimeout(switchingTimer);
      root.setAttribute('data-agent-switching', 'true');
      switchingTimer = setTimeout(() => {
        switchingTimer = undefined;
        root.removeAttribute('data-agent-switching');
      }, SWITCHING_MS);
      root.setAttribute('data-agent-style', key);
      root.setAttribute('data-agent-nav-tone', key === 'corvane' ? 'dark' : 'light');
      for (const [name, value] of theme) root.style.setProperty(name, value);
      return titleBarColor;
    },
    dispose(): void {
      if (switchingTimer !== undefined) clearTimeout(switchingTimer);
      switchingTimer = undefined;
    },
  };
}
