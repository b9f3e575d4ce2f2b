import { loadNimbrelApi } from '../desktop/nimbrel';
import { createTrayMenu, type TrayBridge, type TraySnapshot } from './trayMenu';

declare global {
  interface Window {
    /** The shell pushes every fresh snapshot by calling this. */
    renderTrayState?: (snapshot: TraySnapshot) => void;
  }
}

// Outside the shell every call fails, and the page says so in its status line.
function shellBridge(): TrayBridge {
  try {
    return loadNimbrelApi();
  } catch (error) {
    return { invoke: () => Promise.reject(error) };
  }
}

const menu = createTrayMenu(document, shellBridge());
window.renderTrayState = menu.render;
// The refresh says its own failure in the menu.
void menu.refresh();
