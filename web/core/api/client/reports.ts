import type { ApiResult } from '../apiError';
import { request } from '../request';
import type { QueryParams } from './conversations';
import { API } from './paths';
import type { AnyRecord } from '../../records/readers';

export type ReportsOverview = AnyRecord;

export function getReportsOverview(params?: QueryParams): Promise<ApiResult<ReportsOverview>> {
  return request<ReportsOverview>(`${API}/reports/overview`, { params: params ? { ...params } : undefined });
}
