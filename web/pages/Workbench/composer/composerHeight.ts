export const COMPOSER_HEIGHT_KEY = 'ondaro:composer-height';
export const DEFAULT_COMPOSER_HEIGHT = 230;
export const MAX_COMPOSER_HEIGHT = 520;
const QUOTE_EXTRA = 66;

export function composerMinimum(hasAttachment: boolean, hasQuote: boolean): number {
  return (hasAttachment ? 230 : 168) + (hasQuote ? QUOTE_EXTRA : 0);
}

/** The composer's height within its parent: at most 520 px and leaving 220 px above it. */
export function clampComposerHeight(height: number, minimum: number, parentHeight: number): number {
  return Math.round(Math.min(MAX_COMPOSER_HEIGHT, Math.max(minimum, parentHeight - 220), Math.max(minimum, height)));
}

export function startHeight(stored: string | null): number {
  const value = Number(stored);
  return stored !== null && Number.isFinite(value) && value > 0 ? value : DEFAULT_COMPOSER_HEIGHT;
}

/**
 * The height the composer shares with the message list: its column's, less the chat header
 * above the list. The composer's own wrapper is only as tall as the composer.
 */
export function sharedColumnHeight(area: HTMLElement | null): number {
  const column = area?.parentElement;
  if (!column) return 0;
  const header = column.querySelector<HTMLElement>(':scope > .chatHeader');
  return column.clientHeight - (header?.offsetHeight ?? 0);
}
