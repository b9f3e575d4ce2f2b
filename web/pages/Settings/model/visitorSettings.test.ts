// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  LOAD_MISMATCH,
  readSavedVisitorSettings,
  readVisitorSettings,
  SAVE_MISMATCH,
  sampleDisplayName,
} from './visitorSettings';

describe('visitor settings answers', () => {
  it.each<[unknown, boolean | string]>([
    [{ randomVisitorIdentityEnabled: true }, true],
    [{ randomVisitorIdentityEnabled: false }, false],
    [{ randomVisitorIdentityEnabled: 'true' }, LOAD_MISMATCH],
    [{ randomVisitorIdentityEnabled: 1 }, LOAD_MISMATCH],
    [{}, LOAD_MISMATCH],
    [null, LOAD_MISMATCH],
  ])('load %j reads %j', (data, expected) => {
    const read = () => readVisitorSettings(data).randomVisitorIdentityEnabled;
    if (typeof expected === 'string') expect(read).toThrow(expected);
    else expect(read()).toBe(expected);
  });

  it.each<[unknown, boolean, boolean]>([
    [{ randomVisitorIdentityEnabled: false, updatedCount: 3 }, false, true],
    [{ randomVisitorIdentityEnabled: true, updatedCount: 1 }, true, true],
    [{ randomVisitorIdentityEnabled: true, updatedCount: 2 }, false, false],
    [{ randomVisitorIdentityEnabled: false, updatedCount: 0 }, false, false],
    [{ randomVisitorIdentityEnabled: false, updatedCount: 1.5 }, false, false],
    [{ randomVisitorIdentityEnabled: false, updatedCount: '2' }, false, false],
    [{ randomVisitorIdentityEnabled: false }, false, false],
  ])('save %j after sending %j is accepted: %j', (data, sent, accepted) => {
    const read = () => readSavedVisitorSettings(data, sent);
    if (accepted) expect(read().randomVisitorIdentityEnabled).toBe(sent);
    else expect(read).toThrow(SAVE_MISMATCH);
  });
});

describe('sample names', () => {
  const sample = { name: '茶室岸', code: '083721', city: '成都' };
  it.each([
    [true, '茶室岸｜成都'],
    [false, '访客083721'],
  ])('switch %j shows %s', (random, name) => {
    expect(sampleDisplayName(sample, random)).toBe(name);
  });
});
