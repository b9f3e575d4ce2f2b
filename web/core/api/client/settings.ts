import type { ApiResult } from '../apiError';
import { request } from '../request';
import { json } from './commandFirst';
import { API, idSegment } from './paths';

export async function saveSettings<T = unknown>(
  section: string,
  body: Record<string, unknown> = {},
): Promise<ApiResult<T>> {
  return request<T>(`${API}/settings/${idSegment(section, '设置')}`, json('PATCH', body));
}

export function saveMobilePushWithDesktop(flag: boolean): Promise<ApiResult<{ mobilePushWithDesktop?: boolean }>> {
  return saveSettings('notify', { mobilePushWithDesktop: flag });
}

export interface PasswordChange {
  oldPassword: string;
  newPassword: string;
  confirmPassword: string;
}

export function changePassword(values: PasswordChange): Promise<ApiResult> {
  return saveSettings('password', { ...values });
}
