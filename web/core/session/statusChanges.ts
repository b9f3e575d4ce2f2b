import type { AgentProfile } from '../api/agentProfile';
import { getAuthToken, saveSession } from './localSession';
import { clientIdentity } from '../text/deviceId';
import { effectiveAgentStatus, isAgentStatus, presenceDevice, type PresenceEntry } from './agentStatusRules';
import { SessionCore } from './sessionCore';
import { isRecord } from '../records/readers';

export const MOBILE_PUSH_SAVING = '手机通知设置正在保存，请稍候';
export const MOBILE_PUSH_UNCONFIRMED = '服务端未确认手机通知设置，请更新服务端后重试';

function asEntry(value: unknown): PresenceEntry | null {
  return isRecord(value) ? (value as PresenceEntry) : null;
}

/**
 * The agent's status and mobile-notify flag on the server. Status changes run one after another;
 * every result is dropped when the sign-in or the agent changed while it ran.
 */
export function createStatusActions(core: SessionCore) {
  const { api } = core.deps;
  let statusQueue: Promise<unknown> = Promise.resolve();

  async function runStatusChange(status: string, token: string | null, caller: AgentProfile | null): Promise<void> {
    const current = core.agent;
    if (!current || !token || !core.isCurrent(token) || !SessionCore.sameAgent(current, caller)) return;
    core.statusChangedSinceSnapshot = true;
    const result = await api.updateAgentStatus(current.id, status, clientIdentity());
    const latest = core.agent;
    if (!latest || !core.isCurrent(token) || !SessionCore.sameAgent(latest, current)) return;
    const entry = asEntry(result.data);
    const requested = isAgentStatus(status) ? status : undefined;
    const next: AgentProfile = {
      ...latest,
      status: entry ? effectiveAgentStatus(entry, requested) : status,
      device: presenceDevice(entry),
      realtimeDisabled: false,
    };
    const saveToken = core.token || getAuthToken();
    saveSession(saveToken, next);
    core.adopt(saveToken, next);
  }

  function setStatus(status: string): Promise<void> {
    const token = core.token;
    const caller = core.agent;
    const run = statusQueue.then(() => runStatusChange(status, token, caller));
    statusQueue = run.catch(() => undefined);
    return run;
  }

  async function setMobilePushWithDesktop(flag: boolean): Promise<void> {
    const token = core.token;
    const caller = core.agent;
    if (!token || !caller || token !== getAuthToken()) return;
    if (core.mobilePushSavingToken === token) throw new Error(MOBILE_PUSH_SAVING);
    core.mobilePushSavingToken = token;
    core.mobilePushSaveCount += 1;
    core.commit();
    try {
      const result = await api.saveMobilePushWithDesktop(flag);
      const latest = core.agent;
      if (!core.isCurrent(token) || !latest || !SessionCore.sameAgent(latest, caller)) return;
      const confirmed = result.data?.mobilePushWithDesktop;
      if (typeof confirmed !== 'boolean') throw new Error(MOBILE_PUSH_UNCONFIRMED);
      const next = { ...latest, mobilePushWithDesktop: confirmed };
      saveSession(token, next);
      core.adopt(token, next);
    } finally {
      if (core.mobilePushSavingToken === token) core.mobilePushSavingToken = null;
      core.commit();
    }
  }

  return { setStatus, setMobilePushWithDesktop };
}
