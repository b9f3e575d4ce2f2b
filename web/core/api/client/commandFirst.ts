import type { ApiResult } from '../apiError';
import { askCommand, wrapCommandResult, type CommandOptions } from './routing';

export interface CommandCall {
  command: string;
  conversationId?: string;
  payload: unknown;
  /** The result's message when the command answers. */
  message: string;
  signal?: AbortSignal;
  options?: CommandOptions;
}

/**
 * A command-first operation: the command when the server advertised it (never falling back
 * once it was issued), else the REST route.
 */
export function commandFirst<T>(call: CommandCall, rest: () => Promise<ApiResult<T>>): Promise<ApiResult<T>> {
  const pending = askCommand(call.command, call.conversationId ?? '', call.payload, call.signal, call.options);
  return pending ? wrapCommandResult(pending as Promise<T>, call.message) : rest();
}

/** A JSON body for `request`. */
export const json = (method: string, body: unknown): RequestInit => ({ method, body: JSON.stringify(body) });

/** Options of a read-only command: it may be cancelled, and times out as a read. */
export const readOnly = (timeoutMs: number) => ({ readOnly: true, timeoutMs });
