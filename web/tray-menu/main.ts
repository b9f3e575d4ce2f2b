import { loadNimbrelApi } from '../desktop/nimbrel';
import { createTrayMenu, type TrayBridge } from './trayMenu';

// Outside the shell every call fails, and the page says so in its status line.
function shellBridge(): TrayBridge {
  try {
    return loadNimbrelApi();
  } catch (error) {
    const refuse = () => Promise.reject(error);
    return { invoke: refuse, listen: refuse };
  }
}

// The refresh says its own failure in the menu.
void createTrayMenu(document, shellBridge()).refresh();
