export const SEND_FAILED_TEXT = '发送失败，请重试';
export const NOT_RETRYABLE_TEXT = '该消息当前不能重试';
export const WAIT_FOR_VISITOR_TEXT = '该消息当前不能重试，请等待客户再次发消息';
export const ATTACHMENT_GONE_TEXT = '原附件已失效，请重新选择文件后发送';
export const UPLOAD_ID_MISSING_TEXT = '附件上传结果缺少文件 ID';

/** A failure after which the server may or may not have executed the write. */
export function isResultUnknownError(error: unknown): boolean {
  if (typeof error !== 'object' || error === null) return false;
  const record = error as Record<string, unknown>;
  if (record.messageNotSubmitted) return false;
  if (record.code === 'REQUEST_TIMEOUT' || record.code === 'WS_RESULT_UNKNOWN') return true;
  return record.status === 408 || record.resultUnknown === true;
}

/** The text a failed send shows. */
export function sendErrorText(error: unknown): string {
  const message = error instanceof Error ? error.message.trim() : '';
  return message || SEND_FAILED_TEXT;
}

/** Marks a failure that happened before anything reached the server (upload, signature). */
export class NotSubmittedError extends Error {
  readonly messageNotSubmitted = true;
}
