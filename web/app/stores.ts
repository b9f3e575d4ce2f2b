import { createAppearanceStore } from '../core/appearance';
import { createPresenceStore } from '../core/presence';
import { createSessionStore } from '../core/session';
import {
  createInitialStateStore,
  createStoreRegistry,
  INITIAL_STATE_NAMESPACE,
  type StoreRegistry,
} from '../core/stores';
import { getDesktopBridge, logFrontendDiagnostic } from '../desktop';

import { installDiagnosticSink } from '../core/desktopPort';

let pageRegistry: StoreRegistry | undefined;

/** The page's one registry, made on first use and kept for the life of the page; the stores reach the shell here. */
export function pageStoreRegistry(): StoreRegistry {
  installDiagnosticSink(logFrontendDiagnostic);
  pageRegistry ??= createStoreRegistry({
    appearance: () => createAppearanceStore({ getBridge: getDesktopBridge }),
    presence: () => createPresenceStore({ getBridge: getDesktopBridge }),
    session: () => createSessionStore({ getBridge: getDesktopBridge, logDiagnostic: logFrontendDiagnostic }),
    [INITIAL_STATE_NAMESPACE]: () => createInitialStateStore(),
  });
  return pageRegistry;
}
