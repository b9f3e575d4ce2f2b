// Imported once, first, by the page's entry module: it runs the desktop runtime's start.
import './selection.css';
import { bootDesktopRuntime } from './bootDesktopRuntime';

// The bridge it waits for never rejects; nothing here waits for the guards it then installs.
void bootDesktopRuntime();
