import { AgentStatusMeta, type AgentStatus } from '../core/tables/statusTables';
import type { TrayStatusChangeRequest } from '../core/desktopPort/bridgeTypes';

function readStatus(value: unknown): AgentStatus | undefined {
  const status = typeof value === 'string' ? value.trim().toLowerCase() : '';
  return Object.prototype.hasOwnProperty.call(AgentStatusMeta, status) ? (status as AgentStatus) : undefined;
}

/**
 * A tray request the session may act on, or null: it needs a scope, a numeric request id (never
 * converted from text, so it matches the shell's id exactly) and a valid status or flag.
 */
export function readTrayStatusChange(payload: unknown): TrayStatusChangeRequest | null {
  if (payload === null || typeof payload !== 'object') return null;
  const { scope, requestId, status, mobilePushWithDesktop } = payload as Record<string, unknown>;
  if (typeof scope !== 'string' || !scope || !Number.isSafeInteger(requestId)) return null;
  const validStatus = readStatus(status);
  const flag = typeof mobilePushWithDesktop === 'boolean' ? mobilePushWithDesktop : undefined;
  if (validStatus === undefined && flag === undefined) return null;
  const request: TrayStatusChangeRequest = { scope, requestId: requestId as number };
  if (validStatus !== undefined) request.status = validStatus;
  if (flag !== undefined) request.mobilePushWithDesktop = flag;
  return request;
}
