import { afterEach, describe, expect, it, vi } from 'vitest';
import { recordAuthExpiryNotice } from './authExpiry';

// Web Locks of one origin shared by two windows: a name held by one is unavailable to the other.
function sharedLocks() {
  const held = new Set<string>();
  return {
    request(name: string, _options: LockOptions, grant: (lock: Lock | null) => unknown) {
      return Promise.resolve().then(async () => {
        if (held.has(name)) return grant(null);
        held.add(name);
        await grant({ name, mode: 'exclusive' });
        held.delete(name);
      });
    },
  };
}

afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe('recordAuthExpiryNotice', () => {
  it('announces a notice once when two windows decide at the same moment', async () => {
    vi.stubGlobal('navigator', { locks: sharedLocks() });
    // Each window read the record before the other wrote it.
    const storage = vi.spyOn(Storage.prototype, 'getItem').mockReturnValue(null);
    const shown = vi.fn();
    recordAuthExpiryNotice('账号已在其他设备登录，当前设备已下线', 'tok-1', shown);
    recordAuthExpiryNotice('账号已在其他设备登录，当前设备已下线', 'tok-1', shown);
    await vi.waitFor(() => expect(shown).toHaveBeenCalled());
    await new Promise((settled) => setTimeout(settled, 0));
    expect(shown).toHaveBeenCalledTimes(1);
    storage.mockRestore();
  });

  it.each([
    ['with Web Locks', () => ({ locks: sharedLocks() })],
    ['without Web Locks', () => ({})],
  ])('%s: a notice already recorded shows nothing, another token does', async (_name, navigatorOf) => {
    vi.stubGlobal('navigator', navigatorOf());
    const shown = vi.fn();
    recordAuthExpiryNotice('登录已过期', 'tok-1', () => shown('tok-1'));
    await vi.waitFor(() => expect(shown).toHaveBeenCalledTimes(1));
    recordAuthExpiryNotice('登录已过期', 'tok-1', () => shown('tok-1 again'));
    recordAuthExpiryNotice('登录已过期', 'tok-2', () => shown('tok-2'));
    await vi.waitFor(() => expect(shown).toHaveBeenCalledTimes(2));
    expect(shown.mock.calls).toEqual([['tok-1'], ['tok-2']]);
  });
});
