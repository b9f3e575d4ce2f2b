import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { HashRouter } from 'react-router-dom';
import { StoreRegistryProvider } from './core/stores';
import { AppErrorBoundary } from './desktop';
import { AppRoutes } from './routes';

/** The page's stores and routes. */
export function App() {
  return (
    <ConfigProvider locale={zhCN}>
      <AppErrorBoundary mode="app">
        <StoreRegistryProvider>
          <HashRouter>
            <AppRoutes />
          </HashRouter>
        </StoreRegistryProvider>
      </AppErrorBoundary>
    </ConfigProvider>
  );
}
