import { ConfigProvider } from 'antd';
import zhCN from 'antd/locale/zh_CN';
import { HashRouter, Route, Routes } from 'react-router-dom';
import { StoreRegistryProvider } from './core/stores';
import { AppErrorBoundary } from './desktop';

/** The page's stores and routes; each page joins the table as it is built. */
export function App() {
  return (
    <ConfigProvider locale={zhCN}>
      <AppErrorBoundary mode="app">
        <StoreRegistryProvider>
          <HashRouter>
            <Routes>
              <Route path="*" element={<main className="app-placeholder">Velmora客服 · 桌面坐席工作台</main>} />
            </Routes>
          </HashRouter>
        </StoreRegistryProvider>
      </AppErrorBoundary>
    </ConfigProvider>
  );
}
