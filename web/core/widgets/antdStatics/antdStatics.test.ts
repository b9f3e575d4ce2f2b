// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { loadAntdStatics, prepareAntdStatics } from '.';

const statics = vi.hoisted(() => ({ message: {}, notification: {}, Modal: {} }));
vi.mock('./statics', () => statics);

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('loadAntdStatics', () => {
  it('hands out the statics once their set-up has run, to every caller in the order of the calls', async () => {
    let finishSetUp = () => undefined as void;
    const setUp = vi.fn(() => new Promise<void>((resolve) => (finishSetUp = resolve)));
    prepareAntdStatics(setUp);
    const seen: string[] = [];
    void loadAntdStatics().then(() => seen.push('show'));
    void loadAntdStatics().then(() => seen.push('close'));
    await settle();
    expect(seen).toEqual([]);

    finishSetUp();
    const loaded = await loadAntdStatics();
    void loadAntdStatics().then(() => seen.push('show again'));
    await settle();
    expect(seen).toEqual(['show', 'close', 'show again']);
    expect(setUp).toHaveBeenCalledTimes(1);
    expect(loaded.message).toBe(statics.message);
  });
});

describe('statics that fail to load', () => {
  it.each([
    ['a toast', async () => (await import('.')).showMessage('error', '保存失败')],
    ['the signed-out notice', async () => (await import('../../session/signedOutModal')).showSignedOutModal()],
  ])('drop %s without an unhandled rejection', async (_name, show) => {
    vi.resetModules();
    (await import('.')).prepareAntdStatics(() => Promise.reject(new Error('chunk failed to load')));
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      await show();
      await settle();
      await settle();
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });
});
