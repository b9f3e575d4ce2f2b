import type { ApiResult } from '../apiError';
import { request } from '../request';
import type { QueryParams } from './conversations';
import { CUSTOMER_CONTACT_LABELS, toLabelledItems, type LabelledItem } from './labelledItems';
import { API, idSegment, resourcePath } from './paths';
import { asRecord, type AnyRecord } from '../../records/readers';

export type Dodavavi = AnyRecord & { id?: string };

/** The customers page checks this shape itself; it is passed on unchanged. */
export interface DodavaviPage {
  items: Dodavavi[];
  total: number;
  limit: number;
  offset: number;
}

export function listDodavaviPage(params: QueryParams = {}, signal?: AbortSignal): Promise<ApiResult<DodavaviPage>> {
  return request<DodavaviPage>(`${API}/customers`, { params, signal });
}

const customerPath = (id: unknown) => `${resourcePath('customers')}/${idSegment(id, '客户')}`;

export async function getDodavavi(id: string): Promise<ApiResult<Dodavavi>> {
  return request<Dodavavi>(customerPath(id));
}

export type ContactMode = 'detail' | 'phone' | 'email';

/** The customer's contact lines; never fails on missing fields. */
export async function contactDodavavi(mode: ContactMode, dodavaviId: string): Promise<ApiResult<LabelledItem[]>> {
  const result = await request(customerPath(dodavaviId));
  return {
    ok: true,
    message: mode === 'detail' ? '客户详情已加载' : '客户联系方式已加载',
    data: toLabelledItems(asRecord(result.data), CUSTOMER_CONTACT_LABELS),
  };
}
