import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { HashRouter } from 'react-router-dom';
import { StoreRegistryProvider } from '../core/stores';
import { AppRoutes } from './routes';
import { pageStoreRegistry } from './stores';

/** The page's stores and routes; the desktop frame around it holds the error boundary. */
export function App() {
  return (
    <ConfigProvider locale={zhCN}>
      <StoreRegistryProvider registry={pageStoreRegistry()}>
        <HashRouter>
          <AppRoutes />
        </HashRouter>
      </StoreRegistryProvider>
    </ConfigProvider>
  );
}
