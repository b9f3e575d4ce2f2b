// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { readWebAddress } from './webAddress';
import { parsedByUrl, webAddressCases } from './webAddressCases';

describe('readWebAddress', () => {
  it.each(webAddressCases)('reads %s as the URL parser does', (text) => {
    expect(readWebAddress(text)).toEqual(parsedByUrl(text));
  });
});
