// The desktop runtime boots first: platform marker, title-bar mode and diagnostics exist
// before the first render.
import './desktop/boot';
import './global.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { prepareAntdStatics } from './core/widgets/antdStatics';
import { installDesktopLinkOpener } from './desktop';
import { rootContainer } from './desktop/frame';

installDesktopLinkOpener();
// The statics' theme loads with them, not in the entry.
prepareAntdStatics(() =>
  import('./app/staticHolderTheme').then(({ installStaticHolderTheme }) => installStaticHolderTheme()),
);

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(<StrictMode>{rootContainer(<App />)}</StrictMode>);
}
