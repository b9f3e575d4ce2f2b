// Imported once, first, by the page's entry module: it runs the desktop runtime's start.
import './selection.css';
import { bootDesktopRuntime } from './bootDesktopRuntime';

void bootDesktopRuntime();
