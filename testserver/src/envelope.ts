/** A reply of the test server: status, body (an object goes out as JSON) and extra headers. */
export interface Reply {
  status: number;
  body?: unknown;
  headers?: Record<string, string>;
}

export function ok(data?: unknown, message = '操作成功'): Reply {
  return { status: 200, body: data === undefined ? { ok: true, message } : { ok: true, message, data } };
}

export function fail(status: number, message: string, code: string, data?: unknown): Reply {
  return { status, body: data === undefined ? { ok: false, message, code } : { ok: false, message, code, data } };
}

export const unauthorized = () => fail(401, '登录状态已失效，请重新登录', 'UNAUTHORIZED');
export const notFound = (what = '资源') => fail(404, `${what}不存在`, 'NOT_FOUND');
export const badRequest = (message: string, code = 'INVALID_ARGUMENT') => fail(400, message, code);
export const forbidden = (message = '无权访问该记录') => fail(403, message, 'FORBIDDEN');
