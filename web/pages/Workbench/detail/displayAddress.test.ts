// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { displayAddress, isSameAddress } from './displayAddress';

describe('displayAddress', () => {
  it.each([
    ['https://shop.example/#/order?id=7', 'shop.example/#/order'],
    ['https://shop.example:8443/p/%E9%9E%8B?x=1', 'shop.example:8443/p/鞋'],
    ['https://shop.example/', 'shop.example'],
    ['file:///C:/site/index.html', '本地页面 /C:/site/index.html'],
    ['/pricing?plan=pro', '/pricing'],
    ['  ', '-'],
    ['%E0%A4%A', '%E0%A4%A'],
  ])('%s reads %s', (input, shown) => {
    expect(displayAddress(input)).toBe(shown);
  });

  it('takes addresses that differ in case and query as the same', () => {
    expect(isSameAddress('https://Shop.example/P?a=1', 'https://shop.example/p')).toBe(true);
    expect(isSameAddress('https://shop.example/a', 'https://shop.example/b')).toBe(false);
  });
});
