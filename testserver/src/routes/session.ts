import { randomBytes } from 'node:crypto';
import { authenticatedAgent, bearerToken } from '../auth';
import { badRequest, forbidden, ok, unauthorized } from '../envelope';
import type { Router } from '../router';
import { authed, clockMs } from './access';
import { agentProfileOf, mobileIdentityOf } from './agentProfile';

export { agentProfileOf };

/** A back-office ticket: 43 characters of A-Z, a-z, 0-9, "_" and "-". */
export const newLoginTicket = () => randomBytes(32).toString('base64url');

export function sessionRoutes(router: Router): Router {
  return router
    .add('GET', '/api/ondaro/auth/me', (context) => {
      const agent = authenticatedAgent(context);
      if (!agent) return unauthorized();
      const session = context.state.sessionOf(bearerToken(context));
      return ok(agentProfileOf(context.state, agent, session?.sessionId ?? ''));
    })
    .add(
      'GET',
      '/api/agentMobile/auth/me',
      authed((_context, { state, agent }) => ok(mobileIdentityOf(state, agent))),
    )
    .add(
      'POST',
      '/api/ondaro/sass-admin/login-ticket',
      authed((_context, { state, agent }) => {
        if (!agent.isOwner) return forbidden('仅商户管理员可以进入后台');
        return ok({ loginTicket: newLoginTicket(), expiresAt: new Date(clockMs(state) + 60000).toISOString() });
      }),
    )
    .add('POST', '/api/ondaro/auth/disconnect', (context) => {
      // The sign-out beacon: sent as text/plain, with the token in the body.
      const body = context.json<{ token?: string; agentId?: string; reason?: string; deviceId?: string }>();
      if (typeof body.token !== 'string' || !body.token) return badRequest('缺少 token');
      const session = context.state.sessionOf(body.token);
      if (!session || session.agentId !== body.agentId) return unauthorized();
      context.state.endSession(body.token);
      context.state.disconnects.push({
        agentId: session.agentId,
        reason: String(body.reason ?? ''),
        deviceId: String(body.deviceId ?? ''),
      });
      return ok();
    });
}
