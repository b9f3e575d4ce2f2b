import type { RouteObject } from 'react-router-dom';

/** Opening this path makes the page fail while rendering, so the error boundary can be driven. */
export const RENDER_FAILURE_PATH = '/__test/render-failure';

function RenderFailure(): never {
  throw new Error('test hook: rendering failed on purpose');
}

/**
 * Routes of the end-to-end test build only: a build without VITE_VELMORA_TEST_HOOKS=1 leaves the
 * list empty and drops the test pages with it.
 */
export const TEST_ROUTES: RouteObject[] =
  import.meta.env.VITE_VELMORA_TEST_HOOKS === '1' ? [{ path: RENDER_FAILURE_PATH, element: <RenderFailure /> }] : [];
