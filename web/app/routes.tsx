import { createElement, lazy, Suspense } from 'react';
import { Navigate, useRoutes, type RouteObject } from 'react-router-dom';
import { loadAgentShell } from '../layouts/AgentShell/preload';
import { SHELL_PAGES } from './pageTable';
import { TEST_ROUTES } from './testRoutes';

// Every element is loaded on first use: the login route carries no page code.
const loadLogin = () => import('../pages/Login');
const Login = lazy(loadLogin);
const AgentShell = lazy(loadAgentShell);

// The code of the route the page opens on loads beside the application's own, not after it.
if (typeof window !== 'undefined') {
  void (window.location.hash.startsWith('#/login') ? loadLogin() : loadAgentShell()).catch(() => undefined);
}

const pageRoutes: RouteObject[] = SHELL_PAGES.map((page) => ({
  path: page.path,
  element: createElement(lazy(page.load)),
}));

const routes: RouteObject[] = [
  { path: '/login', element: <Login /> },
  ...TEST_ROUTES,
  {
    path: '/',
    element: <AgentShell pages={SHELL_PAGES} />,
    children: [
      { index: true, element: <Navigate to="/workbench" replace /> },
      ...pageRoutes,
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
