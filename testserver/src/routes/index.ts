import type { Router } from '../router';
import { agentRoutes } from './agents';
import { conversationActionRoutes } from './conversationActions';
import { conversationRoutes } from './conversations';
import { customerRoutes } from './customers';
import { demoAssetRoutes } from './demoAssets';
import { messageRoutes } from './messages';
import { offlineMessageRoutes } from './offlineMessages';
import { quickReplyRoutes } from './quickReplies';
import { reportRoutes } from './reports';
import { sessionRoutes } from './session';
import { settingsRoutes } from './settings';
import { signInRoutes } from './signIn';
import { ticketRoutes } from './tickets';
import { uploadRoutes } from './uploads';
import { visitorRoutes } from './visitors';
import { workbenchRoutes } from './workbench';

/** Every platform operation the test server speaks. */
export function apiRoutes(router: Router): Router {
  for (const add of [
    signInRoutes,
    sessionRoutes,
    uploadRoutes,
    demoAssetRoutes,
    workbenchRoutes,
    agentRoutes,
    settingsRoutes,
    conversationActionRoutes,
    messageRoutes,
    conversationRoutes,
    visitorRoutes,
    customerRoutes,
    offlineMessageRoutes,
    ticketRoutes,
    reportRoutes,
    quickReplyRoutes,
  ]) {
    add(router);
  }
  return router;
}
