import type { Router } from '../router';
import { sessionRoutes } from './session';
import { uploadRoutes } from './uploads';

/** Every platform operation the test server speaks. */
export function apiRoutes(router: Router): Router {
  sessionRoutes(router);
  uploadRoutes(router);
  return router;
}
