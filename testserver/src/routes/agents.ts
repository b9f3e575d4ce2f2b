import type { Agent, AgentClient, AgentStatus } from '../data/types';
import { badRequest, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import { sendFrame } from '../commands/broadcast';
import type { ServerState } from '../state';
import { dayStartUtc8 } from '../data/clock';
import {
  answer,
  authed,
  bodyOf,
  clockMs,
  colleaguesOf,
  found,
  oneOf,
  optionalText,
  refuse,
  stamp,
  type Caller,
  type Fields,
} from './access';

export const STATUSES: readonly AgentStatus[] = ['online', 'busy', 'away', 'offline'];

/** An agent's presence entry; owners' avatars come as avatarUrl, the others' as avatar. */
export function agentPresence(state: ServerState, agent: Agent): Fields {
  const today = dayStartUtc8(clockMs(state));
  const assigned = state.data.conversations.filter((conversation) => conversation.assignedAgentId === agent.id);
  const desktop = agent.clients.find((client) => client.clientType === 'desktop');
  const mobile = agent.clients.find((client) => client.clientType === 'mobile');
  const avatar = agent.avatar;
  return {
    id: agent.id,
    name: agent.name,
    team: agent.team,
    status: agent.status,
    desktopStatus: desktop?.status ?? 'offline',
    mobileStatus: mobile?.status ?? 'offline',
    clients: agent.clients.map((client) => ({ ...client })),
    active: assigned.filter((conversation) => conversation.status === 'active').length,
    capacity: agent.capacity,
    todayCount: assigned.filter((conversation) => Date.parse(conversation.startedAt) >= today).length,
    ...(avatar ? (agent.isOwner ? { avatarUrl: avatar } : { avatar }) : {}),
  };
}

function setClient(agent: Agent, client: AgentClient): void {
  const index = agent.clients.findIndex(
    (known) => known.clientType === client.clientType && known.deviceId === client.deviceId,
  );
  if (index >= 0) agent.clients[index] = client;
  else agent.clients.push(client);
}

/**
 * Sets one client's status; the desktop's status is the agent's own. Colleagues hear of it, and
 * so do the agent's own clients (another window or device follows the change).
 */
export function changeStatus(
  caller: Caller,
  status: AgentStatus,
  clientType: AgentClient['clientType'],
  deviceId: string,
): Fields {
  const { state, agent } = caller;
  setClient(agent, { clientType, deviceId, status });
  if (clientType === 'desktop') agent.status = status;
  const presence = agentPresence(state, agent);
  sendFrame([agent.id, ...colleaguesOf(caller)], { type: 'presence.update', data: presence, emittedAt: stamp(state) });
  return presence;
}

/** "agent.status.set": the caller's own desktop, the device it signed in with. */
export function setOwnStatus(caller: Caller, payload: Fields, deviceId: string): Reply {
  return answer(() => {
    const status = oneOf(payload, 'status', STATUSES);
    return ok(changeStatus(caller, status, 'desktop', deviceId), '客服状态已更新');
  });
}

function statusRoute(state: ServerState, caller: Caller, targetId: string, body: Fields): Reply {
  const target = found(
    state.data.agents.find((agent) => agent.id === targetId && agent.merchantId === caller.agent.merchantId),
    '客服',
  );
  if (target.id !== caller.agent.id && !caller.agent.isOwner) refuse('不能修改其他客服的状态');
  const status = oneOf(body, 'status', STATUSES);
  const clientType = oneOf(body, 'clientType', ['desktop', 'mobile'] as const, 'desktop');
  const deviceId = optionalText(body, 'deviceId');
  if (!deviceId) throw badRequest('deviceId不能为空', 'MISSING_FIELD');
  return ok(changeStatus({ state, agent: target }, status, clientType, deviceId), '客服状态已更新');
}

export function agentRoutes(router: Router): Router {
  return router.add(
    'PATCH',
    '/api/ondaro/agents/:id/status',
    authed((context, caller) => statusRoute(caller.state, caller, context.params.id ?? '', bodyOf(context))),
  );
}
