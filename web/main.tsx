// The desktop runtime boots first: platform marker, title-bar mode and diagnostics exist
// before the first render.
import './desktop/boot';
import './global.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { installStaticHolderTheme } from './app/staticHolderTheme';
import { installDesktopLinkOpener } from './desktop';
import { rootContainer } from './desktop/frame';

installDesktopLinkOpener();
installStaticHolderTheme();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(<StrictMode>{rootContainer(<App />)}</StrictMode>);
}
