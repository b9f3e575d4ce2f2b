import type { ApiResult } from '../apiError';
import { request, type QueryValue } from '../request';
import { getAuthToken } from '../../session/localSession';
import { commandFirst, readOnly } from './commandFirst';
import { API } from './paths';
import { asRecord, type AnyRecord } from '../../records/readers';
import { badgesFlight, bootstrapFlight, postAction, systemMessagesFlight } from './routing';

/** {stats, badges, presence}: passed on unchanged, the presence store normalises it. */
export type WorkbenchBootstrap = AnyRecord & { stats?: AnyRecord; badges?: AnyRecord; presence?: unknown };
export type WorkbenchBadges = AnyRecord;

export interface SystemMessage {
  id: string;
  title?: string;
  content?: string;
  receivedAt?: string;
  unread?: boolean;
  status?: string;
}

export type SystemMessageList = AnyRecord & {
  items?: SystemMessage[];
  unreadCount?: number;
  hasMore?: boolean;
  total?: number;
};

export interface ForceOption {
  force?: boolean;
}

/** A shared task may only run for the sign-in it was asked for. */
function checkedFor(token: string): void {
  if (getAuthToken() !== token) throw new DOMException('Account changed', 'AbortError');
}

export function getWorkbenchBootstrap(options: ForceOption = {}): Promise<ApiResult<WorkbenchBootstrap>> {
  const token = getAuthToken();
  return bootstrapFlight.run(
    token,
    () => {
      checkedFor(token);
      return commandFirst<WorkbenchBootstrap>(
        { command: 'workbench.snapshot', payload: {}, message: '工作台数据已加载', options: readOnly(15000) },
        () => request<WorkbenchBootstrap>(`${API}/workbench/bootstrap`),
      );
    },
    options.force,
  );
}

export function getWorkbenchBadges(options: ForceOption = {}): Promise<ApiResult<WorkbenchBadges>> {
  const token = getAuthToken();
  return badgesFlight.run(
    token,
    () => {
      checkedFor(token);
      return commandFirst<WorkbenchBadges>(
        { command: 'workbench.badges', payload: {}, message: '角标已更新', options: readOnly(15000) },
        async () => {
          const bootstrap = await getWorkbenchBootstrap({ force: options.force });
          return { ...bootstrap, data: asRecord(bootstrap.data).badges as WorkbenchBadges };
        },
      );
    },
    options.force,
  );
}

export function listSystemMessages(
  params: Record<string, QueryValue> = {},
  options: ForceOption = {},
): Promise<ApiResult<SystemMessageList>> {
  const token = getAuthToken();
  const pairs = Object.entries(params).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return systemMessagesFlight.run(
    JSON.stringify([token, pairs]),
    () => {
      checkedFor(token);
      return request<SystemMessageList>(`${API}/system-messages`, { params });
    },
    options.force,
  );
}

export function markSystemMessagesRead(ids: string[] = []): Promise<ApiResult> {
  return postAction(`${API}/system-messages/read`, { ids });
}
