import type { ApiResult } from '../apiError';
import { request } from '../request';

/**
 * The seam to command-first routing: every operation of the client reaches the realtime
 * command channel, `postAction` and the shared in-flight reads through this module only.
 * LOCAL STAND-IN until the routing module lands: no command is ever advertised, so every
 * operation takes its REST route, and shared reads are not yet shared.
 */
export interface CommandOptions {
  timeoutMs?: number;
  readOnly?: boolean;
}

/** Asks the command channel; nothing back means the command is not advertised. */
export function askCommand(
  _command: string,
  _conversationId: string,
  _payload: unknown,
  _signal?: AbortSignal,
  _options?: CommandOptions,
): Promise<unknown> | undefined {
  return undefined;
}

export async function wrapCommandResult<T>(pending: Promise<unknown>, message: string): Promise<ApiResult<T>> {
  return { ok: true, message, data: (await pending) as T };
}

export function postAction<T = unknown>(path: string, body: Record<string, unknown> = {}): Promise<ApiResult<T>> {
  return request<T>(path, { method: 'POST', body: JSON.stringify(body) });
}

export interface SharedRead {
  run<T>(key: string, task: () => Promise<T>, force?: boolean): Promise<T>;
}

const unshared: SharedRead = { run: (_key, task) => Promise.resolve().then(task) };
export const bootstrapFlight = unshared;
export const badgesFlight = unshared;
export const systemMessagesFlight = unshared;

export function shareIdentityRead<T>(read: () => Promise<T>): Promise<T> {
  return read();
}
