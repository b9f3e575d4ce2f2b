import {
  AUTH_EXPIRED_MESSAGE,
  OndaroApiError,
  REQUEST_TIMEOUT_MESSAGE,
  envelopeCode,
  envelopeMessage,
  readJsonBody,
  toApiResult,
  type ApiResult,
} from './apiError';
import { resolveApiUrl } from './apiBase';
import { expireSession } from './authExpiry';
import { getAuthToken } from '../session/localSession';

export const DEFAULT_TIMEOUT_MS = 15000;

/** The sign-in calls: they carry no token and a 401 from them is a plain failure. */
export const SIGN_IN_PATHS: readonly string[] = [
  '/api/ondaro/auth/login',
  '/api/ondaro/auth/sms/send',
  '/api/ondaro/auth/sms/login',
  '/api/ondaro/auth/sso/exchange',
];

export type QueryValue = string | number | boolean | null | undefined;

export interface RequestOptions extends RequestInit {
  params?: Record<string, QueryValue>;
  timeoutMs?: number;
}

/** Builds the request URL: the path against the API base, then the query values. */
export function buildRequestUrl(path: string, params?: Record<string, QueryValue>): URL {
  const url = resolveApiUrl(path);
  for (const [name, value] of Object.entries(params ?? {})) {
    if (value === undefined || value === '') continue;
    url.searchParams.set(name, String(value));
  }
  return url;
}

/** Headers of a request: the caller's, the JSON type for a non-multipart body, the bearer token. */
export function buildRequestHeaders(
  init: HeadersInit | undefined,
  body: BodyInit | null | undefined,
  token: string,
): Headers {
  const headers = new Headers(init);
  const isMultipart = typeof FormData !== 'undefined' && body instanceof FormData;
  if (!headers.has('Content-Type') && body !== undefined && body !== null && !isMultipart) {
    headers.set('Content-Type', 'application/json');
  }
  if (token) headers.set('Authorization', `Bearer ${token}`);
  return headers;
}

/** The one REST call of the web client. */
export async function request<T = unknown>(path: string, options: RequestOptions = {}): Promise<ApiResult<T>> {
  const { params, timeoutMs, headers: callerHeaders, signal: callerSignal, ...init } = options;
  const isSignIn = SIGN_IN_PATHS.includes(path);
  const token = isSignIn ? '' : getAuthToken();
  const headers = buildRequestHeaders(callerHeaders, init.body, token);

  const controller = new AbortController();
  const abortFromCaller = () => controller.abort(callerSignal?.reason);
  if (callerSignal?.aborted) abortFromCaller();
  else callerSignal?.addEventListener('abort', abortFromCaller, { once: true });
  let timedOut = false;
  const timer = setTimeout(
    () => {
      timedOut = true;
      controller.abort();
    },
    Math.max(1, timeoutMs ?? DEFAULT_TIMEOUT_MS),
  );

  let response: Response;
  let envelope;
  try {
    response = await fetch(buildRequestUrl(path, params), { ...init, headers, signal: controller.signal });
    envelope = await readJsonBody(response, controller.signal);
  } catch (error) {
    if (timedOut) throw new OndaroApiError(REQUEST_TIMEOUT_MESSAGE, 408, 'REQUEST_TIMEOUT');
    throw error;
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener('abort', abortFromCaller);
  }

  const failed = response.status < 200 || response.status > 299 || envelope.ok === false;
  if (!failed) return toApiResult(envelope) as ApiResult<T>;
  const serverMessage = envelopeMessage(envelope);
  if (response.status === 401 && !isSignIn) {
    const message = serverMessage || AUTH_EXPIRED_MESSAGE;
    expireSession(message, token);
    throw new OndaroApiError(message, 401, envelopeCode(envelope) || 'AUTH_EXPIRED', envelope.data);
  }
  throw new OndaroApiError(
    serverMessage || `请求失败：${response.status}`,
    response.status,
    envelopeCode(envelope),
    envelope.data,
  );
}
