import { pageStorage } from '../../core/session/localSession';

export const PANEL_WIDTHS_KEY = 'ondaro:workbench-panel-widths';
export const DETAIL_COLLAPSED_KEY = 'ondaro:workbench-detail-panel-collapsed';

/** The workbench's own records in local storage; a storage that fails reads as empty and writes nothing. */
export function readWorkbenchItem(key: string): string | null {
  try {
    return pageStorage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeWorkbenchItem(key: string, value: string): void {
  try {
    pageStorage()?.setItem(key, value);
  } catch {
    // Kept in memory until the next reload.
  }
}

export function pinStorageKey(merchantId: string | undefined, agentId: string | undefined): string {
  return `ondaro:pinned-conversations:${merchantId || 'unknown-merchant'}:${agentId || 'unknown-agent'}`;
}

export function removeWorkbenchItem(key: string): void {
  try {
    pageStorage()?.removeItem(key);
  } catch {
    // Nothing to undo.
  }
}
