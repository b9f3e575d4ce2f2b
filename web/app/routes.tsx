import { createElement, lazy, Suspense } from 'react';
import { Navigate, useRoutes, type RouteObject } from 'react-router-dom';
import { useStore } from '../core/stores';
import { loadAgentShell } from '../layouts/AgentShell/preload';
import { SHELL_PAGES } from './pageTable';
import { pageStoreRegistry } from './stores';
import { TEST_ROUTES } from './testRoutes';

// Every element is loaded on first use: the login route carries no page code.
const loadLogin = () => import('../pages/Login');
const Login = lazy(loadLogin);
let layoutLoaded = false;
const loadLayout = () =>
  loadAgentShell().then((layout) => {
    layoutLoaded = true;
    return layout;
  });
const AgentShell = lazy(loadLayout);

// The code of the route the page opens on loads beside the application's own, not after it;
// for an agent who is not signed in that is the login page, whatever the address says.
if (typeof window !== 'undefined') {
  const signedIn = pageStoreRegistry().stores.session.getSnapshot().isLogged;
  const opensLogin = !signedIn || window.location.hash.startsWith('#/login');
  void (opensLogin ? loadLogin() : loadLayout()).catch(() => undefined);
}

/**
 * The signed-in layout. Signed out before its code ever loaded (the page's first start), the page
 * goes to the login route without it; once loaded, the layout's own guard handles a sign-out.
 */
function SignedInLayout() {
  const { isLogged } = useStore('session');
  if (!isLogged && !layoutLoaded) return <Navigate to="/login" replace />;
  return <AgentShell pages={SHELL_PAGES} />;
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
    element: <SignedInLayout />,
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
