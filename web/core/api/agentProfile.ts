/** The signed-in agent as the web client stores it. */
export interface AgentProfile {
  id: string;
  merchantId: string;
  merchantName?: string;
  companyName?: string;
  merchantNo?: string;
  name: string;
  account?: string;
  avatar?: string;
  role?: string;
  roleCodes?: string[];
  permissions?: string[];
  status?: string;
  device: 'desktop' | 'mobile';
  sessionId?: string;
  clientGroup?: string;
  clientType?: string;
  deviceId?: string;
  realtimeDisabled?: boolean;
  memberType?: string;
  accountLabel?: string;
  isOwner?: boolean;
  canUseOwnerFeatures?: boolean;
  mobilePushWithDesktop?: boolean;
}

/** Notices (toasts, sounds) reach an agent who is not offline and whose realtime channel is enabled. */
export const agentTakesNotices = (agent: AgentProfile | null | undefined) =>
  Boolean(agent) && agent?.status !== 'offline' && agent?.realtimeDisabled !== true;
