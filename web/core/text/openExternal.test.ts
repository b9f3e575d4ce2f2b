import { afterEach, describe, expect, it, vi } from 'vitest';
import { openExternal, setDesktopLinkOpener } from './openExternal';

afterEach(() => vi.restoreAllMocks());

describe('openExternal in a browser', () => {
  it('opens the normalised address without an opener or referrer', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await openExternal(' www.example.cn ');
    expect(open).toHaveBeenCalledWith('https://www.example.cn/', '_blank', 'noopener,noreferrer');
  });

  it('refuses anything but http and https, and opens nothing no longer wanted', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await expect(openExternal('javascript:alert(1)')).rejects.toThrow('链接地址无效，仅支持 http 或 https');
    await openExternal('https://a.cn', () => false);
    expect(open).not.toHaveBeenCalled();
  });
});

describe('openExternal inside the shell', () => {
  it('goes through the desktop opener and passes its failure on', async () => {
    const opener = vi.fn().mockRejectedValueOnce(new Error('no browser')).mockResolvedValue(undefined);
    setDesktopLinkOpener(opener);
    await expect(openExternal('https://a.cn/x')).rejects.toThrow('no browser');
    await openExternal('https://a.cn/y', () => false);
    expect(opener).toHaveBeenCalledTimes(1);
    expect(opener).toHaveBeenCalledWith('https://a.cn/x');
  });
});
