import { App as AntApp, ConfigProvider } from 'antd';
import { lazy, Suspense } from 'react';
import type { RouteObject } from 'react-router-dom';

/** Opening this path makes the page fail while rendering, so the error boundary can be driven. */
export const RENDER_FAILURE_PATH = '/__test/render-failure';

function RenderFailure(): never {
  throw new Error('test hook: rendering failed on purpose');
}

/** The settings tabs apart from the settings page, one at a time, for the browser suites. */
function settingsTabRoute(): RouteObject {
  const NotificationTab = lazy(() => import('../pages/Settings/notification'));
  const WelcomeTab = lazy(() => import('../pages/Settings/welcome'));
  // As the agent shell has it: antd's App context, buttons without inserted spaces.
  const tab = (content: JSX.Element) => (
    <ConfigProvider button={{ autoInsertSpace: false }}>
      <AntApp component={false}>
        <div style={{ height: '100vh', overflow: 'auto', padding: 20, boxSizing: 'border-box' }}>
          <Suspense fallback={null}>{content}</Suspense>
        </div>
      </AntApp>
    </ConfigProvider>
  );
  return {
    path: '/__test/settings-tab',
    children: [
      { path: 'notify', element: tab(<NotificationTab />) },
      { path: 'welcome', element: tab(<WelcomeTab />) },
    ],
  };
}

/**
 * Routes of the end-to-end test build only: a build without VITE_VELMORA_TEST_HOOKS=1 leaves the
 * list empty and drops the test pages with it.
 */
export const TEST_ROUTES: RouteObject[] =
  import.meta.env.VITE_VELMORA_TEST_HOOKS === '1'
    ? [{ path: RENDER_FAILURE_PATH, element: <RenderFailure /> }, settingsTabRoute()]
    : [];
