import type { AgentProfile } from '../../core/api/agentProfile';
import { isOwnerFeatureEnabled } from '../../core/access';

/** The vendor support inbox: a pseudo conversation of the workbench, for agents with owner features. */
export const SUPPORT_INBOX_ID = 'Velmora:support';
export const OPEN_SUPPORT_INBOX_EVENT = 'ondaro:open-Velmora-support';
export const SUPPORT_INBOX_PATH = '/workbench?tab=mine&supportInbox=Velmora%3Asupport';

export function isSupportInboxId(id: unknown): boolean {
  return id === SUPPORT_INBOX_ID;
}

/** The support inbox that a workbench query asks for, when the agent may open it; else "". */
export function getRequestedSupportInbox(search: string, agent: AgentProfile | null | undefined): string {
  if (!isOwnerFeatureEnabled(agent)) return '';
  return new URLSearchParams(search).get('supportInbox') === SUPPORT_INBOX_ID ? SUPPORT_INBOX_ID : '';
}
