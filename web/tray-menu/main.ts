import { createTrayMenu, type Invoke, type TraySnapshot } from './trayMenu';

declare global {
  interface Window {
    renderTrayState?: (snapshot: TraySnapshot) => void;
  }
}

// The shell's command bridge, defined on its own pages before any script runs.
const invoke: Invoke = (command, args) => {
  const internals = (window as unknown as { __NIMBREL_INTERNALS__?: { invoke: Invoke } }).__NIMBREL_INTERNALS__;
  if (!internals) return Promise.reject(new Error('no shell'));
  return internals.invoke(command, args ?? {});
};

const menu = createTrayMenu(document, invoke);
window.renderTrayState = menu.render;
// The refresh says its own failure in the menu.
void menu.refresh();
