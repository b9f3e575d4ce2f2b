import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { HashRouter } from 'react-router-dom';
import { StoreRegistryProvider } from './core/stores';
import { AppRoutes } from './routes';

/** The page's stores and routes; the desktop frame around it holds the error boundary. */
export function App() {
  return (
    <ConfigProvider locale={zhCN}>
      <StoreRegistryProvider>
        <HashRouter>
          <AppRoutes />
        </HashRouter>
      </StoreRegistryProvider>
    </ConfigProvider>
  );
}
