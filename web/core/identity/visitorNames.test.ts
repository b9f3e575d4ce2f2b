// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isNumberedVisitorName, mergeVisitorDisplayName, resolveVisitorDisplayName } from './visitorNames';

const identity = (style: string, name: string) => ({
  visitorIdentityVersion: 1,
  visitorIdentityMode: 'random',
  visitorDisplayName: name,
  visitorDisplayAvatarUrl: '',
  visitorIdentityStyleId: style,
});

describe('resolveVisitorDisplayName', () => {
  it('shows the identity of the widget style, with its city, over any name', () => {
    const record = { widgetStyleId: 's1', name: '别的名字', visitor: { ...identity('s1', '小红'), city: '杭州市' } };
    expect(resolveVisitorDisplayName(record)).toBe('杭州｜小红');
  });

  it('ignores an identity of another style, and that record’s display name', () => {
    const record = { widgetStyleId: 's1', visitor: { ...identity('s2', '别的风格'), nickname: 'Lily' } };
    expect(resolveVisitorDisplayName(record)).toBe('Lily');
  });

  it('skips generic, numbered and blank names and puts the city in front', () => {
    const visitor = { displayName: '访客', nickname: '访客 12ab', userName: '  ', metadata: { nickname: 'Lily' } };
    expect(resolveVisitorDisplayName({ city: '北京市' }, visitor)).toBe('北京｜Lily');
  });

  it.each([
    ['the nested visitor', { visitor: { nick_name: '阿明' } }, '阿明'],
    ['the profile object', { profile: { screenName: 'sn' } }, 'sn'],
    ['the channel contact', { metadata: { channelContact: { display_name: '抖音用户' } } }, '抖音用户'],
    ['the contact object', { payload: { contact: { contactName: '王总' } } }, '王总'],
    ['the customer', { dodavavi: { realName: '李四' }, name: '访客' }, '李四'],
    ['a city of the location object', { name: 'Amy', location: { city_name: '广东省深圳市' } }, '深圳｜Amy'],
    ['a city of the visit', { name: 'Amy', metadata: { visit: { city: '成都' } } }, '成都｜Amy'],
  ])('reads %s', (_where, record, name) => {
    expect(resolveVisitorDisplayName(record)).toBe(name);
  });

  it('falls back to a short code of the first identifier', () => {
    expect(resolveVisitorDisplayName({ id: 'conv-1' }, undefined, { identifiers: ['', '客户', 'u_00abcdef12'] })).toBe(
      '访客 cdef12',
    );
    expect(resolveVisitorDisplayName({}, undefined, { identifiers: ['a-b.c_d e-f-g'] })).toBe('访客 bcdefg');
    expect(resolveVisitorDisplayName({ visitor: { anonymous_id: '匿 名 者' } })).toBe('访客 匿名者');
    expect(resolveVisitorDisplayName({})).toBe('访客');
  });

  it.each([
    ['张三 - 上海', '上海', '上海｜张三'],
    ['上海 张三', '上海', '上海｜张三'],
    ['上海·张三', '上海市', '上海｜张三'],
    ['张三', '上海', '上海｜张三'],
    ['上海', '上海', '上海'],
  ])('puts the city in front of %s once', (name, city, shown) => {
    expect(resolveVisitorDisplayName({ name, city })).toBe(shown);
  });
});

describe('mergeVisitorDisplayName', () => {
  it.each([
    ['上海｜张三', '张三', '上海｜张三'],
    ['张三', '上海｜张三', '上海｜张三'],
    ['张三', '访客 123456', '张三'],
    ['访客', '访客 123456', '访客 123456'],
    ['', '访客 123456', '访客 123456'],
    ['张三', '游客', '张三'],
    ['张三', '', '张三'],
    ['张三', '李四', '李四'],
  ])('%s + %s → %s', (current, incoming, kept) => {
    expect(mergeVisitorDisplayName(current, incoming)).toBe(kept);
  });

  it('knows the numbered names', () => {
    expect([
      isNumberedVisitorName('访客 AB12'),
      isNumberedVisitorName('访客1234567890123'),
      isNumberedVisitorName('访客_1'),
    ]).toEqual([true, false, false]);
  });
});
