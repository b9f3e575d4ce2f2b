import { authenticatedAgent } from '../auth';
import type { Agent } from '../data/seed';
import { badRequest, ok, unauthorized } from '../envelope';
import type { Router } from '../router';
import type { ServerState } from '../state';

/** The agent record as the identity operations answer it. */
export function agentProfileOf(state: ServerState, agent: Agent, sessionId: string) {
  const merchant = state.data.merchants.find((candidate) => candidate.id === agent.merchantId);
  return {
    id: agent.id,
    merchantId: agent.merchantId,
    merchantName: merchant?.name ?? '',
    companyName: merchant?.companyName ?? '',
    merchantNo: merchant?.merchantNo ?? '',
    name: agent.name,
    account: agent.account,
    avatar: agent.avatar,
    role: agent.role,
    roleCodes: agent.roleCodes,
    permissions: agent.permissions,
    status: agent.status,
    sessionId,
    isOwner: agent.isOwner,
  };
}

export function sessionRoutes(router: Router): Router {
  return router
    .add('GET', '/api/ondaro/auth/me', (context) => {
      const agent = authenticatedAgent(context);
      if (!agent) return unauthorized();
      const session = [...context.state.sessions.values()].find((candidate) => candidate.agentId === agent.id);
      return ok(agentProfileOf(context.state, agent, session?.sessionId ?? ''));
    })
    .add('POST', '/api/ondaro/auth/disconnect', (context) => {
      // The sign-out beacon: sent as text/plain, with the token in the body.
      const body = context.json<{ token?: string; agentId?: string; reason?: string; deviceId?: string }>();
      if (typeof body.token !== 'string' || !body.token) return badRequest('缺少 token');
      const session = context.state.sessions.get(body.token);
      if (!session || session.agentId !== body.agentId) return unauthorized();
      context.state.sessions.delete(body.token);
      context.state.disconnects.push({
        agentId: session.agentId,
        reason: String(body.reason ?? ''),
        deviceId: String(body.deviceId ?? ''),
      });
      return ok();
    });
}
