// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ChannelAliases } from './channelAliases';
import { deviceLabel, resolveChannel } from './channelRules';
import { cleanCityName, visitorCity } from './city';
import { resolveAvatarChannel, isVisitorMuted } from './avatarChannel';
import {
  applyVisitorIdentity,
  formatVisitorDisplayName,
  isAvatarlessClassicIdentity,
  pickVisitorIdentity,
  readVisitorIdentity,
} from './visitorIdentity';

const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Mobile/15E148';
const ANDROID_TABLET = 'Mozilla/5.0 (Linux; Android 13; SM-X700) AppleWebKit/537.36 Safari/537.36';
const DESKTOP = 'Mozilla/5.0 (X11; Linux x86_64) Chrome/120 Safari/537.36';

describe('channel aliases', () => {
  it('holds 179 lower-case aliases, none naming unknown', () => {
    expect(ChannelAliases.size).toBe(179);
    for (const [alias, id] of ChannelAliases) {
      expect(alias).toBe(alias.toLowerCase());
      expect(id).not.toBe('unknown');
    }
  });
});

describe('resolveChannel', () => {
  it.each([
    ['Widget', { userAgent: IPHONE }, 'h5'],
    ['Widget', { userAgent: IPHONE, widgetUsesDevice: false }, 'web'],
    ['', { source: 'gclid' }, 'google'],
    ['weixin', {}, 'unknown'],
    [' 小红书私信 ', {}, 'redbook'],
    ['mini_app', {}, 'app'],
    ['', { device: 'iPad' }, 'h5'],
    ['unknown', {}, 'unknown'],
    ['other', { fallback: 'web' as const }, 'web'],
    ['meituan', {}, 'meituan'],
    [null, { source: 'widget', device: 'pc' }, 'web'],
  ])('%s with %o', (channel, options, expected) => {
    expect(resolveChannel(channel, options)).toBe(expected);
  });
});

describe('deviceLabel', () => {
  it.each([
    ['', IPHONE, '手机'],
    ['', ANDROID_TABLET, '平板'],
    ['Kiosk', DESKTOP, 'Kiosk'],
    ['', '', '电脑'],
    ['PAD', '', '平板'],
    [' Phone ', '', '手机'],
  ])('%s / %s', (device, userAgent, label) => {
    expect(deviceLabel(device, userAgent)).toBe(label);
  });
});

describe('cleanCityName', () => {
  it.each([
    ['中国 广东 深圳', '深圳'],
    ['广东省深圳市', '深圳'],
    ['广东', ''],
    ['北京北京', '北京'],
    ['北京市', '北京'],
    ['吉林市', '吉林'],
    ['内蒙古自治区呼和浩特市', '呼和浩特'],
    ['香港特别行政区', '香港'],
    ['广州市天河区', '广州市天河区'],
    ['深圳/南山', '南山'],
    ['未知地区', ''],
    ['局域网', ''],
    ['中国', ''],
    ['浙江杭州', '杭州'],
    [42, ''],
  ])('%s → %s', (input, city) => {
    expect(cleanCityName(input)).toBe(city);
  });

  it('takes the first usable city field', () => {
    expect(visitorCity({ visitorCity: '未知', visitor: { city: '广东省广州市' }, city: '深圳' })).toBe('广州');
  });
});

const identity = (extra: Record<string, unknown> = {}) => ({
  visitorIdentityVersion: 1,
  visitorIdentityMode: 'random',
  visitorDisplayName: '小红',
  visitorDisplayAvatarUrl: 'https://cdn.cn/a.png',
  visitorIdentityStyleId: 's1',
  widgetStyleId: 's1',
  visitorIdentitySettingsUpdatedAt: '2026-01-01T00:00:00.000000001Z',
  visitorIdentityUpdatedAt: '2026-01-01T00:00:00.000000001Z',
  ...extra,
});

describe('display names', () => {
  it.each([
    [
      { visitorIdentityMode: 'classic', visitorDisplayNameSource: 'system', visitorDisplayName: '访客 123456' },
      '上海',
      '上海123456',
    ],
    [
      { visitorIdentityMode: 'classic', visitorDisplayNameSource: 'system', visitorDisplayName: '访客 123456' },
      '',
      '访客123456',
    ],
    [{ visitorDisplayName: '小红｜杭州' }, '', '杭州｜小红'],
    [{ visitorDisplayName: '小红' }, '小红', '小红'],
    [{ visitorDisplayName: '  ' }, '', '访客'],
    [{ visitorDisplayName: '小红｜杭州' }, '上海', '上海｜小红'],
  ])('%o in %s', (fields, city, expected) => {
    expect(formatVisitorDisplayName(fields as never, city)).toBe(expected);
  });
});

describe('identity choice', () => {
  it('reads an identity only of its own widget style', () => {
    expect(readVisitorIdentity(identity())).toBeDefined();
    expect(readVisitorIdentity(identity({ widgetStyleId: 's2' }))).toBeUndefined();
    expect(readVisitorIdentity(identity({ visitorIdentityVersion: '1' }))).toBeUndefined();
    expect(readVisitorIdentity(identity({ visitorDisplayAvatarUrl: null }))).toBeUndefined();
  });

  it('the later identity wins by the ninth fractional digit; equal times keep the earlier argument', () => {
    const older = identity({ visitorDisplayName: '旧' });
    const newer = identity({ visitorDisplayName: '新', visitorIdentityUpdatedAt: '2026-01-01T00:00:00.000000002Z' });
    expect(pickVisitorIdentity(older, newer)?.visitorDisplayName).toBe('新');
    expect(pickVisitorIdentity(older, identity({ visitorDisplayName: '同' }))?.visitorDisplayName).toBe('旧');
  });

  it('follows the primary style, or the first valid identity without one', () => {
    const s2 = identity({ widgetStyleId: 's2', visitorIdentityStyleId: 's2', visitorDisplayName: 'S2' });
    expect(pickVisitorIdentity({ widgetStyleId: 's1' }, s2)).toBeUndefined();
    expect(pickVisitorIdentity({}, s2, identity())?.visitorDisplayName).toBe('S2');
    expect(pickVisitorIdentity({ city: '杭州' }, identity())?.visitorDisplayCity).toBe('杭州');
  });

  it('applies the identity to the fields the target has', () => {
    const applied = applyVisitorIdentity({ name: '', avatarUrl: null, other: 1 }, identity());
    expect(applied).toMatchObject({ name: '小红', avatarUrl: 'https://cdn.cn/a.png', displayName: '小红', other: 1 });
    const bare = applyVisitorIdentity({ id: 'v' }, identity()) as Record<string, unknown>;
    expect(bare).not.toHaveProperty('name');
    expect(bare).not.toHaveProperty('senderName');
    expect(bare.visitorDisplayName).toBe('小红');
    expect(applyVisitorIdentity({ visitor: 'x' }, identity())).toMatchObject({
      visitor: '小红',
      visitorAvatarUrl: 'https://cdn.cn/a.png',
    });
  });
});

describe('avatar channel', () => {
  it.each([
    [{ channel: 'mini_program_webview' }, undefined, false],
    [{ channel: 'wechat' }, 'wechat', true],
    [{ channel: 'wechat', src: 'https://cdn.cn/a.png' }, 'wechat', false],
    [{ channel: 'wechat', src: 'https://cdn.cn/a.png', imageFailed: true }, 'wechat', true],
    [{ channel: 'wechat', identity: identity() }, 'wechat', false],
    [
      {
        channel: 'douyin',
        identity: identity({ visitorIdentityMode: 'classic', visitorDisplayAvatarSource: 'system' }),
      },
      'douyin',
      true,
    ],
    [{ channel: 'web' }, undefined, false],
  ])('%o', (input, fallbackChannel, showChannelLogo) => {
    const result = resolveAvatarChannel(input);
    expect(result.fallbackChannel).toBe(fallbackChannel);
    expect(result.showChannelLogo).toBe(showChannelLogo);
  });

  it('knows the avatarless classic identity and the muted look', () => {
    expect(
      isAvatarlessClassicIdentity(
        identity({ visitorIdentityMode: 'classic', visitorDisplayAvatarSource: 'system', visitorDisplayAvatarUrl: '' }),
      ),
    ).toBe(true);
    expect(isVisitorMuted({ presenceState: 'online' })).toBe(false);
    expect(isVisitorMuted({ presenceState: 'online', closed: true })).toBe(true);
    expect(isVisitorMuted({ presenceState: 'online', closed: true, recent: true })).toBe(false);
    expect(isVisitorMuted({ presenceState: 'offline' })).toBe(true);
  });
});
