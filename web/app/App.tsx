import { HashRouter } from 'react-router-dom';
import { StoreRegistryProvider } from '../core/stores';
import { AppRoutes } from './routes';
import { pageStoreRegistry } from './stores';

/**
 * The page's stores and routes; the desktop frame around it holds the error boundary. The widget
 * library's provider (theme, Chinese texts) sits in the signed-in layout: the sign-in page uses
 * none of its widgets.
 */
export function App() {
  return (
    <StoreRegistryProvider registry={pageStoreRegistry()}>
      <HashRouter>
        <AppRoutes />
      </HashRouter>
    </StoreRegistryProvider>
  );
}
