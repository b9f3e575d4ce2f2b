// @vitest-environment node
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from '../api/apiError';

import { installDiagnosticSink } from '../desktopPort';
import { failureMessage, NETWORK_FAILURE_MESSAGE } from './failureMessage';

const logFrontendDiagnostic = vi.fn();

beforeEach(() => {
  vi.clearAllMocks();
  installDiagnosticSink(logFrontendDiagnostic);
});

describe('failureMessage', () => {
  it.each([
    ['Chromium', new TypeError('Failed to fetch')],
    ['Node', new TypeError('fetch failed')],
    ['Firefox', new TypeError('NetworkError when attempting to fetch resource.')],
    ['Safari', new TypeError('Load failed')],
  ])('shows a network failure of %s in Chinese and writes its own text to the diagnostics', (_platform, error) => {
    expect(failureMessage(error, '保存失败')).toBe(NETWORK_FAILURE_MESSAGE);
    expect(logFrontendDiagnostic).toHaveBeenCalledWith('frontend.network_failure', {
      message: error.message,
      action: '保存失败',
    });
  });

  it.each([
    ['a server message', new OndaroApiError('客服不存在', 404), '客服不存在'],
    [
      'a time-out',
      new OndaroApiError('请求超时，请检查网络后重试', 408, 'REQUEST_TIMEOUT'),
      '请求超时，请检查网络后重试',
    ],
    ['a programming error', new TypeError('x is not a function'), 'x is not a function'],
    ['an error that says nothing', new Error(' '), '保存失败'],
    ['a text', '已被转接', '已被转接'],
    ['no error at all', undefined, '保存失败'],
  ])('shows %s as it is, else the fixed text', (_case, error, shown) => {
    expect(failureMessage(error, '保存失败')).toBe(shown);
    expect(logFrontendDiagnostic).not.toHaveBeenCalled();
  });
});
