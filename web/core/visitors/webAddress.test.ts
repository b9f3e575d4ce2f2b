// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { addressByUrlParser, readWebAddress } from './webAddress';
import { webAddressCases } from './webAddressCases';

describe('readWebAddress', () => {
  it.each(webAddressCases)('reads %s as the URL parser does', (text) => {
    expect(readWebAddress(text)).toEqual(addressByUrlParser(text));
  });
});
