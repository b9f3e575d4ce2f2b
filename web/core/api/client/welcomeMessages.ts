import type { ApiResult } from '../apiError';
import { request } from '../request';
import { json } from './commandFirst';
import { API } from './paths';

export interface WelcomeMessage {
  id: string;
  messageType: string;
  content: string;
  delaySeconds: number;
}

export interface WelcomeMessageSettings {
  styleId: string;
  messages: WelcomeMessage[];
  usingMerchantDefault: boolean;
}

const WELCOME = `${API}/settings/welcome-messages`;

export function getWelcomeMessageStyles(): Promise<ApiResult<{ items: { id: string; name: string }[] }>> {
  return request(`${WELCOME}/styles`);
}

export function getWelcomeMessages(styleId: string): Promise<ApiResult<WelcomeMessageSettings>> {
  return request(`${WELCOME}?styleId=${encodeURIComponent(styleId)}`);
}

export function saveWelcomeMessages(
  styleId: string,
  messages: WelcomeMessage[],
): Promise<ApiResult<WelcomeMessageSettings>> {
  return request(WELCOME, json('PUT', { styleId, messages }));
}

export function setWelcomeMessageMode(
  styleId: string,
  useMerchantDefault: boolean,
): Promise<ApiResult<WelcomeMessageSettings>> {
  return request(`${WELCOME}/mode`, json('PATCH', { styleId, useMerchantDefault }));
}

export function getVisitorSettingsForAllStyles(): Promise<ApiResult<{ randomVisitorIdentityEnabled?: boolean }>> {
  return request(`${API}/settings/visitor-settings/all`);
}

export function saveVisitorSettingsForAllStyles(
  enabled: boolean,
): Promise<ApiResult<{ randomVisitorIdentityEnabled?: boolean; updatedCount?: number }>> {
  return request(`${API}/settings/visitor-settings/all`, json('PUT', { randomVisitorIdentityEnabled: enabled }));
}
