import { message } from 'antd';
import { useCallback } from 'react';
import type { ApiResult } from '../api/apiError';
import { failureMessage } from './failureMessage';

export interface ActionOptions<T> {
  /** Shown while the action runs; false or missing shows nothing. */
  loading?: string | false;
  /** Whether the result's message is shown on success (default true). */
  success?: boolean;
  onSuccess?: (result: ApiResult<T>) => void;
  /** Shown when the failure carries no message of its own. */
  errorMessage?: string;
  throwOnError?: boolean;
}

const DEFAULT_ERROR = '操作失败，请稍后重试';

/**
 * Runs a request with loading, success and error messages. A failure becomes one error message
 * and, unless throwOnError, an empty result, so pages only test the result.
 */
export async function runAction<T>(
  action: Promise<ApiResult<T>>,
  options: ActionOptions<T> = {},
): Promise<ApiResult<T> | undefined> {
  const closeLoading = options.loading ? message.loading(options.loading, 0) : undefined;
  try {
    const result = await action;
    closeLoading?.();
    options.onSuccess?.(result);
    if (options.success !== false && result.message) void message.success(result.message);
    return result;
  } catch (error) {
    closeLoading?.();
    void message.error(failureMessage(error, options.errorMessage || DEFAULT_ERROR));
    if (options.throwOnError) throw error;
    return undefined;
  }
}

/** `runAction` for components; the same function for the component's whole life. */
export function useAction(): { runAction: typeof runAction } {
  const run = useCallback(runAction, []);
  return { runAction: run };
}
