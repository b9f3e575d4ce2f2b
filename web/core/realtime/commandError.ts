import { isRecord } from '../records/readers';

export const WS_IDENTITY_CHANGED = 'WS_IDENTITY_CHANGED';
export const WS_NOT_CONNECTED = 'WS_NOT_CONNECTED';
export const WS_BUSY = 'WS_BUSY';
export const REQUEST_TIMEOUT = 'REQUEST_TIMEOUT';
export const WS_RESULT_UNKNOWN = 'WS_RESULT_UNKNOWN';
export const WS_COMMAND_FAILED = 'WS_COMMAND_FAILED';

export const RESULT_UNKNOWN_MESSAGE = '发送结果待确认，请使用原消息重试';
export const CANCELLED_MESSAGE = '操作已取消';

/**
 * A failed command. `messageNotSubmitted`: the command surely never reached the server and
 * may be sent again as new. `resultUnknown`: the server may have carried it out.
 */
export class CommandError extends Error {
  override readonly name = 'CommandError';
  readonly status: number;
  readonly code: string;
  readonly data: unknown;
  readonly resultUnknown: boolean;
  declare readonly messageNotSubmitted?: true;

  constructor(
    message: string,
    code: string,
    options: { status?: number; notSubmitted?: boolean; data?: unknown } = {},
  ) {
    super(message);
    this.code = code;
    this.status = options.status ?? 0;
    this.data = options.data;
    if (options.notSubmitted) this.messageNotSubmitted = true;
    this.resultUnknown = code === WS_RESULT_UNKNOWN && !options.notSubmitted;
  }
}

export const identityChangedError = () =>
  new CommandError('登录身份已变化，请重新进入工作台', WS_IDENTITY_CHANGED, { notSubmitted: true });
export const notConnectedError = () =>
  new CommandError('连接恢复中，请稍后重试', WS_NOT_CONNECTED, { notSubmitted: true });
export const busyError = () => new CommandError('操作正在处理中，请稍后重试', WS_BUSY, { notSubmitted: true });
export const timeoutError = () => new CommandError('请求超时，请检查网络后重试', REQUEST_TIMEOUT, { status: 408 });
export const resultUnknownError = () => new CommandError(RESULT_UNKNOWN_MESSAGE, WS_RESULT_UNKNOWN);
export const cancelledError = () => new CommandError(CANCELLED_MESSAGE, WS_RESULT_UNKNOWN);

/** The error of a server's "error" frame, built from the frame's record. */
export function serverCommandError(record: unknown): CommandError {
  const fields = isRecord(record) ? record : {};
  const message = typeof fields.message === 'string' && fields.message ? fields.message : '实时操作失败';
  const code = fields.code === undefined || fields.code === null || fields.code === '' ? '' : String(fields.code);
  const status = Number(fields.status);
  return new CommandError(message, code || WS_COMMAND_FAILED, {
    status: Number.isFinite(status) ? status : 0,
    notSubmitted: fields.messageNotSubmitted === true,
    data: fields.data,
  });
}
