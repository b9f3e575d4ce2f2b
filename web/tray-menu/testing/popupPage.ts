import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { TraySnapshot } from '../trayMenu';

const page = readFileSync(resolve(__dirname, '../../tray-menu.html'), 'utf8');
/** The popup page's body without its script, to lay into the test document. */
export const popupBody = page.slice(page.indexOf('<body>') + '<body>'.length, page.indexOf('<script'));

export const signedIn = (overrides: Partial<TraySnapshot> = {}): TraySnapshot => ({
  scope: 'S',
  status: 'busy',
  loggedIn: true,
  mobilePushWithDesktop: false,
  pending: false,
  error: '',
  ...overrides,
});

/** The actions shown as chosen. */
export const checked = () =>
  Array.from(document.querySelectorAll('[aria-checked="true"]'), (element) => (element as HTMLElement).dataset.action);
export const feedback = () => document.getElementById('feedback')!.textContent;
