declare global {
  interface Window {
    __ondaroContextMenuGuardInstalled?: boolean;
    __ondaroTextSelectionGuardInstalled?: boolean;
    __ondaroWindowsClipboardBridgeInstalled?: boolean;
  }
}

export type GuardFlag =
  | '__ondaroContextMenuGuardInstalled'
  | '__ondaroTextSelectionGuardInstalled'
  | '__ondaroWindowsClipboardBridgeInstalled';

/** A guard can go in when the page has a window and a document and the guard is not in yet. */
export function canInstall(flag: GuardFlag): boolean {
  return typeof window !== 'undefined' && typeof document !== 'undefined' && !window[flag];
}
