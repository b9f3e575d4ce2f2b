import { lazy, Suspense, type ReactElement } from 'react';
import { Navigate, useRoutes, type RouteObject } from 'react-router-dom';
import { TEST_ROUTES } from './desktop/testHooks';

// Every element is loaded on first use: the login route carries no page code.
const loadLogin = () => import('./pages/Login');
const loadAgentShell = () => import('./layouts/AgentShell');
const Login = lazy(loadLogin);
const AgentShell = lazy(loadAgentShell);

/** A sign-in is under way: the layout's code loads while the server answers. */
export function preloadAgentShell(): void {
  void loadAgentShell().catch(() => undefined);
}

// The code of the route the page opens on loads beside the application's own, not after it.
if (typeof window !== 'undefined') {
  void (window.location.hash.startsWith('#/login') ? loadLogin() : loadAgentShell()).catch(() => undefined);
}

export interface ShellPage {
  path: string;
  /** Descriptive only: the rail has labels of its own. */
  routeName: string;
  element?: ReactElement;
}

/** The pages inside the agent shell; a page joins with its element once it is built. */
export const SHELL_PAGES: readonly ShellPage[] = [
  { path: '/workbench', routeName: '会话' },
  { path: '/visitors', routeName: '访客' },
  { path: '/messages', routeName: '留言' },
  { path: '/customers', routeName: '客户' },
  { path: '/reports', routeName: '报表' },
  { path: '/monitor', routeName: '监控' },
  { path: '/tickets', routeName: '工单' },
  { path: '/agents', routeName: '客服' },
  { path: '/robot', routeName: '机器人' },
  { path: '/settings', routeName: '设置' },
];

/** Whether the path has a page element to show (the layout's watchdog leads back otherwise). */
export function hasPageElement(pathname: string): boolean {
  const path = pathname.length > 1 ? pathname.replace(/\/+$/, '') : pathname;
  return SHELL_PAGES.some((page) => page.element !== undefined && page.path === path);
}

const routes: RouteObject[] = [
  { path: '/login', element: <Login /> },
  ...TEST_ROUTES,
  {
    path: '/',
    element: <AgentShell />,
    children: [
      { index: true, element: <Navigate to="/workbench" replace /> },
      ...SHELL_PAGES.filter((page) => page.element).map((page) => ({ path: page.path, element: page.element })),
      // Paths without a page still show the layout, whose watchdog leads back to the workbench.
      { path: '*' },
    ],
  },
];

/** The route table under the hash router; an empty element stands in while a route's code loads. */
export function AppRoutes() {
  const element = useRoutes(routes);
  return <Suspense fallback={<div />}>{element}</Suspense>;
}
