// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { readPromotionFields } from './promotionFields';
import {
  applyNewerVisitorFlag,
  newerVisitorFlag,
  readItemFlag,
  readVisitorFlag,
  toggleVisitorFlag,
} from './visitorFlags';
import {
  deriveVisitorPresentation,
  effectiveVisitorChannel,
  mergeVisitorPresentation,
  profileChannel,
} from './visitorPresentation';

const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Mobile/15E148';
const IPAD = 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)';
const ANDROID_TABLET = 'Mozilla/5.0 (Linux; Android 13; SM-X700) Safari/537.36';
const LINUX_DESKTOP = 'Mozilla/5.0 (X11; Linux x86_64) Chrome/120';
const GOOGLEBOT = 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)';

describe('visitor flags', () => {
  it.each([
    [{ visitorFlagColor: 'pink', visitor: { flagColor: 'red' } }, undefined],
    [
      { flag_color: '', updated_at: 't' },
      { color: '', updatedAt: 't' },
    ],
    [
      { visitor: { flag_color: 'blue', updatedAt: 'v' }, updatedAt: 'c' },
      { color: 'blue', updatedAt: 'v' },
    ],
    [{ visitorFlagColor: 3 }, undefined],
    [{}, undefined],
  ])('reads %o', (record, flag) => {
    expect(readVisitorFlag(record)).toEqual(flag);
  });

  it.each([
    { visitorFlagColor: 'red', visitorFlagUpdatedAt: ' 2026-03-05T01:00:00Z ', updatedAt: 'c' },
    { visitorFlagColor: '', updatedAt: '2026-03-05T02:00:00Z' },
    { visitorFlagColor: 'blue' },
    { visitorFlagColor: 'pink', visitorFlagUpdatedAt: 'x' },
    { updatedAt: 'c', visitor: '访客' },
  ])('reads an item flag as the record reader does: %o', (item) => {
    expect(readItemFlag(item)).toEqual(readVisitorFlag(item));
  });

  it('lets the newer flag win, the second on equal times', () => {
    const red = { color: 'red', updatedAt: '2026-03-05T01:00:00Z' } as const;
    const cleared = { color: '', updatedAt: '2026-03-05T01:00:00.000000001Z' } as const;
    expect(newerVisitorFlag(red, cleared)).toBe(cleared);
    expect(newerVisitorFlag(cleared, red)).toBe(cleared);
    const sameTime = { ...red, color: 'green' } as const;
    expect(newerVisitorFlag(red, sameTime)).toBe(sameTime);
    expect(newerVisitorFlag(undefined, red)).toBe(red);
  });

  it('copies the newer flag onto the target; a flagless pair stays as it is', () => {
    const target = { visitorFlagColor: 'pink', id: 't' };
    expect(applyNewerVisitorFlag({ visitorFlagColor: 'red', visitorFlagUpdatedAt: 'x' }, target)).toEqual({
      id: 't',
      visitorFlagColor: 'red',
      visitorFlagUpdatedAt: 'x',
    });
    expect(applyNewerVisitorFlag({}, target)).toBe(target);
  });

  it('clears the flag when the current colour is chosen again', () => {
    expect([toggleVisitorFlag('red', 'red'), toggleVisitorFlag('pink', 'red'), toggleVisitorFlag('', 'gray')]).toEqual([
      '',
      'red',
      'gray',
    ]);
  });
});

describe('deriveVisitorPresentation', () => {
  it.each([
    ['a robot', { userAgent: GOOGLEBOT }, null],
    ['an iPad', { visitor: { userAgent: IPAD } }, null],
    ['an Android tablet', { pageContext: { user_agent: ANDROID_TABLET } }, null],
    ['the device word 手机', { device: '手机' }, 'mobile'],
    ['an iPhone', { visitorUserAgent: IPHONE }, 'mobile'],
    ['a Linux desktop', { userAgent: LINUX_DESKTOP }, 'desktop'],
    ['a device word of a kiosk', { deviceType: 'kiosk' }, null],
    ['an explicit null device', { visitorPresentation: { device: null }, device: 'mobile' }, null],
    ['an h5 channel', { channel: 'H5' }, 'mobile'],
    ['the word pc beside a phone agent', { device: 'pc', userAgent: IPHONE }, 'mobile'],
    ['the word pad beside a desktop agent', { device: 'pad', userAgent: LINUX_DESKTOP }, null],
    ['a desktop agent on the h5 channel', { userAgent: LINUX_DESKTOP, channel: 'h5' }, 'desktop'],
  ])('device of %s', (_case, record, device) => {
    expect(deriveVisitorPresentation(record)?.device).toBe(device);
  });

  it.each([
    ['both click ids, on a Bing page', { currentPage: 'https://www.bing.com/?bd_vid=1&msclkid=2' }, undefined],
    ['a blank click id', { pageUrl: 'https://shop.example/?msclkid=' }, undefined],
    ['a Bing click id', { url: 'https://shop.example/?MSCLKID=abc' }, 'bing'],
    ['no click id but a built-in name', { currentPage: 'https://www.baidu.com/?constructor=1' }, 'baidu'],
    ['a referrer on a Baidu subdomain', { referrer: 'https://m.baidu.com/s?wd=x' }, 'baidu'],
    ['a 360 search host', { referer: 'https://www.so.com./s' }, 'search360'],
    ['a source platform of douyin', { sourcePlatform: 'douyin' }, null],
    ['an explicit null source channel', { source_channel: null, referrer: 'https://www.baidu.com/' }, null],
    ['a search engine field', { searchEngine: '百度' }, 'baidu'],
    ['a web channel only', { channel: 'web' }, undefined],
  ])('source channel of %s', (_case, record, sourceChannel) => {
    expect(deriveVisitorPresentation(record)?.sourceChannel).toBe(sourceChannel);
  });

  it('lets earlier records win on equal times and newer times win otherwise', () => {
    expect(deriveVisitorPresentation({ device: 'pc' }, { device: 'mobile' })).toEqual({ device: 'desktop' });
    const older = { visitorPresentation: { device: 'desktop', updatedAt: '2026-03-05T01:00:00Z' } };
    const newer = { visitorPresentation: { device: 'mobile', updatedAt: '2026-03-05T02:00:00Z' } };
    expect(deriveVisitorPresentation(older, newer)?.device).toBe('mobile');
  });

  it('reads no visitor time from a conversation’s own updatedAt', () => {
    expect(deriveVisitorPresentation({ status: 'active', updatedAt: 'x', device: 'pc' })).toEqual({
      device: 'desktop',
    });
    expect(deriveVisitorPresentation({ updatedAt: 'x', device: 'pc' })).toEqual({ device: 'desktop', updatedAt: 'x' });
    expect(deriveVisitorPresentation({ nothing: true })).toBeUndefined();
  });

  it('merges field by field unless the held value is strictly newer', () => {
    const held = { device: 'mobile', sourceChannel: 'baidu', updatedAt: '2026-03-05T02:00:00Z' } as const;
    expect(mergeVisitorPresentation(held, { device: null, updatedAt: '2026-03-05T01:00:00Z' })).toBe(held);
    expect(mergeVisitorPresentation(held, { device: null })).toBe(held);
    expect(mergeVisitorPresentation(held, { device: null, updatedAt: held.updatedAt })).toEqual({
      device: null,
      sourceChannel: 'baidu',
      updatedAt: held.updatedAt,
    });
    expect(mergeVisitorPresentation({ device: 'mobile' }, { sourceChannel: null })).toEqual({
      device: 'mobile',
      sourceChannel: null,
    });
    expect(mergeVisitorPresentation(held, {})).toBe(held);
  });
});

describe('channels shown', () => {
  it('shows the search engine of a web entry', () => {
    expect(effectiveVisitorChannel({ channel: 'web', visitorPresentation: { sourceChannel: 'bing' } })).toBe('bing');
    expect(effectiveVisitorChannel({ channel: 'wechat', visitorPresentation: { sourceChannel: 'bing' } })).toBe(
      'wechat',
    );
  });

  it('takes a profile’s conversation into account only for the same visitor', () => {
    const profile = { visitorId: 'v', channel: 'h5' };
    const conversation = { visitorId: 'v', channel: 'web', visitorPresentation: { sourceChannel: 'baidu' as const } };
    expect(profileChannel(profile, conversation)).toBe('baidu');
    expect(profileChannel(profile, { ...conversation, visitorId: 'w' })).toBe('h5');
    expect(profileChannel({ visitorId: 'v' })).toBeUndefined();
  });
});

describe('readPromotionFields', () => {
  it('keeps usable values in order and reads the aliases', () => {
    const source: Record<string, unknown> = {
      promotionPlan: 'x'.repeat(1025),
      adGroupId: 123,
      utmTerm: ' 关键词 ',
      e_adposition: '顶部',
      creativeName: '%7Bname%7D',
      adName: '{ad}',
      searchTerm: '',
    };
    const reader = (_key: string, aliases: readonly string[]) =>
      aliases.map((alias) => source[alias]).find((v) => v !== undefined);
    expect(readPromotionFields(reader)).toEqual({ adGroupId: '123', adPosition: '顶部', promotionKeyword: '关键词' });
  });
});
