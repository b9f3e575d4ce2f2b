import { isRecord } from '../records/readers';

/** What every operation of the API client resolves to. */
export interface ApiResult<T = unknown> {
  ok: boolean;
  message: string;
  data?: T;
}

/** The server's reply envelope; every field is optional. */
export interface ApiEnvelope {
  ok?: boolean | null;
  message?: unknown;
  data?: unknown;
  code?: unknown;
}

/** The error of failed requests and realtime commands. */
export class OndaroApiError extends Error {
  override readonly name = 'OndaroApiError';
  readonly status: number;
  readonly code: string;
  readonly data: unknown;
  declare resultUnknown?: boolean;
  declare messageNotSubmitted?: boolean;

  constructor(message: string, status: number, code = '', data?: unknown) {
    super(message);
    this.status = status;
    this.code = code;
    this.data = data;
  }
}

export const REQUEST_TIMEOUT_MESSAGE = '请求超时，请检查网络后重试';
export const AUTH_EXPIRED_MESSAGE = '身份验证已过期，请重新登录';

/** Reads a parsed reply body as an envelope; anything but an object counts as empty. */
export function readEnvelope(body: unknown): ApiEnvelope {
  return isRecord(body) ? (body as ApiEnvelope) : {};
}

export function envelopeMessage(envelope: ApiEnvelope): string {
  return typeof envelope.message === 'string' ? envelope.message : '';
}

export function envelopeCode(envelope: ApiEnvelope): string {
  const { code } = envelope;
  return code === undefined || code === null ? '' : String(code);
}

export function toApiResult(envelope: ApiEnvelope, defaultMessage = '操作成功'): ApiResult {
  const result: ApiResult = {
    ok: envelope.ok === undefined || envelope.ok === null ? true : envelope.ok,
    message: envelopeMessage(envelope) || defaultMessage,
  };
  if ('data' in envelope) result.data = envelope.data;
  return result;
}

/**
 * Reads a reply body as JSON; an empty, unreadable or malformed body counts as an empty object.
 * A read cut short by `signal` is no unreadable body: its failure goes to the caller.
 */
export async function readJsonBody(response: Response, signal?: AbortSignal): Promise<ApiEnvelope> {
  let text: string;
  try {
    text = await response.text();
  } catch (error) {
    if (signal?.aborted) throw error;
    return {};
  }
  try {
    return text ? readEnvelope(JSON.parse(text)) : {};
  } catch {
    return {};
  }
}
