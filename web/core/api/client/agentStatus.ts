import type { ApiResult } from '../apiError';
import { request } from '../request';
import { readAgentProfile } from '../../session/localSession';
import { getDeviceId } from '../../text/deviceId';
import { commandFirst, json } from './commandFirst';
import { API, idSegment } from './paths';
import type { AnyRecord } from '../../records/readers';

/** The agent's presence after a status change: status, desktopStatus, mobileStatus, clients. */
export type AgentPresence = AnyRecord & { status?: string };

export interface StatusDevice {
  clientType?: string;
  device?: string;
  deviceId?: string;
}

/**
 * Sets an agent's reception status. Only the signed-in agent on this very device may use
 * the realtime command, which knows the device from its connection.
 */
export async function updateAgentStatus(
  agentId: string,
  status: string,
  device: string | StatusDevice = {},
): Promise<ApiResult<AgentPresence>> {
  const record = typeof device === 'string' ? {} : device;
  const clientType = typeof device === 'string' ? device : record.clientType || record.device || 'desktop';
  const deviceId = record.deviceId || (clientType === 'desktop' ? getDeviceId() : '');
  const path = `${API}/agents/${idSegment(agentId, '客服')}/status`;
  const rest = () => request<AgentPresence>(path, json('PATCH', { status, clientType, device: clientType, deviceId }));
  const isThisDevice = agentId === readAgentProfile()?.id && clientType === 'desktop' && deviceId === getDeviceId();
  if (!isThisDevice) return rest();
  return commandFirst<AgentPresence>(
    { command: 'agent.status.set', payload: { status }, message: '客服状态已更新' },
    rest,
  );
}
