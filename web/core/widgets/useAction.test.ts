// @vitest-environment node
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { OndaroApiError } from '../api/apiError';

const { message, closeLoading } = vi.hoisted(() => {
  const closeLoading = vi.fn();
  return {
    closeLoading,
    message: { loading: vi.fn(() => closeLoading), success: vi.fn(), error: vi.fn() },
  };
});
vi.mock('antd', () => ({ message }));

const { runAction } = await import('./useAction');

beforeEach(() => {
  vi.clearAllMocks();
});

describe('runAction', () => {
  it('shows the loading text, then the result message, and answers the result', async () => {
    const onSuccess = vi.fn();
    const result = { ok: true, message: '保存成功', data: 1 };
    await expect(runAction(Promise.resolve(result), { loading: '保存中', onSuccess })).resolves.toBe(result);
    expect(message.loading).toHaveBeenCalledWith('保存中', 0);
    expect(closeLoading).toHaveBeenCalledOnce();
    expect(onSuccess).toHaveBeenCalledWith(result);
    expect(message.success).toHaveBeenCalledWith('保存成功');
  });

  it('shows no message on success when success is false', async () => {
    await runAction(Promise.resolve({ ok: true, message: '保存成功' }), { success: false });
    expect(message.success).not.toHaveBeenCalled();
    expect(message.loading).not.toHaveBeenCalled();
  });

  it.each([
    ['the server message', new OndaroApiError('客服不存在', 404), {}, '客服不存在'],
    ['the fixed text of the page', new Error(''), { errorMessage: '转接失败' }, '转接失败'],
    ['the general text', 'boom'.slice(4), {}, '操作失败，请稍后重试'],
    ['a network failure in Chinese', new TypeError('Failed to fetch'), {}, '网络连接失败，请检查网络后重试'],
  ])('on failure closes the loading and shows %s', async (_case, error, options, shown) => {
    await expect(runAction(Promise.reject(error), { loading: '处理中', ...options })).resolves.toBeUndefined();
    expect(closeLoading).toHaveBeenCalledOnce();
    expect(message.error).toHaveBeenCalledWith(shown);
  });

  it('throws again with throwOnError', async () => {
    const error = new OndaroApiError('请求失败：500', 500);
    await expect(runAction(Promise.reject(error), { throwOnError: true })).rejects.toBe(error);
    expect(message.error).toHaveBeenCalledWith('请求失败：500');
  });
});
