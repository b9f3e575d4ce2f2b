import { badRequest, notFound, ok } from './envelope';
import type { Router } from './router';
import type { RouteOverride } from './state';
import type { RealtimeHub } from './realtime/hub';
import { realtimeControlRoutes } from './realtime/control';
import { dataControlRoutes } from './data/control';
import { historyControlRoutes } from './data/historyControl';
import type { VisitorSimulator } from './visitors/simulator';
import { visitorControlRoutes } from './visitors/control';
import { offlineMessageControlRoutes } from './visitors/offlineMessageControl';

/**
 * The test-control API: tests script the server through it. It lives under "/__control/",
 * answers loopback callers only (as every route of this server does) and is never part of
 * the platform's protocol.
 */
export function controlRoutes(router: Router, realtime: RealtimeHub, simulator: VisitorSimulator): Router {
  realtimeControlRoutes(router, realtime);
  dataControlRoutes(router);
  historyControlRoutes(router);
  visitorControlRoutes(router, simulator);
  offlineMessageControlRoutes(router);
  return router
    .add('POST', '/__control/reset', ({ state }) => {
      state.reset();
      realtime.reset();
      simulator.reset();
      return ok();
    })
    .add('POST', '/__control/overrides', (context) => {
      const override = context.json<RouteOverride>();
      if (typeof override.path !== 'string' || !override.path.startsWith('/')) {
        return badRequest('path 必须是以 / 开头的路径');
      }
      if (override.query !== undefined && (override.query === null || typeof override.query !== 'object')) {
        return badRequest('query 必须是对象');
      }
      context.state.overrides.push(override);
      return ok();
    })
    .add('DELETE', '/__control/overrides', ({ state }) => {
      state.overrides = [];
      return ok();
    })
    .add('GET', '/__control/requests', ({ state }) => ok(state.requests))
    .add('DELETE', '/__control/requests', ({ state }) => {
      state.requests = [];
      return ok();
    })
    .add('GET', '/__control/disconnects', ({ state }) => ok(state.disconnects))
    .add('POST', '/__control/sessions', (context) => {
      const { agentId } = context.json<{ agentId?: string }>();
      const agent = context.state.data.agents.find((candidate) => candidate.id === agentId);
      if (!agent) return notFound('坐席');
      return ok(context.state.openSession(agent));
    })
    .add('GET', '/__control/uploads/:id', ({ state, params }) => {
      const upload = state.uploads.get(params.id ?? '');
      return upload ? ok({ name: upload.name, type: upload.type, size: upload.bytes.length }) : notFound('文件');
    });
}
