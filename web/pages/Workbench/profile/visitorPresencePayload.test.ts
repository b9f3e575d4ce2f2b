// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { DodavaviProfile } from './profileTypes';
import { mergeProfileUpdate, readVisitorPresencePayload } from './visitorPresencePayload';

const kept: DodavaviProfile = {
  visitorId: 'v-1',
  name: '王经理',
  email: 'wang@corp.example',
  status: 'online',
  lastSeenAt: '2026-03-05T01:59:00.000Z',
};

describe('readVisitorPresencePayload', () => {
  it('leaves out what the payload does not carry', () => {
    expect(
      readVisitorPresencePayload({ status: 'Offline', email: ' ', lastSeenAt: '2026-03-05T02:00:00Z', tags: [] }),
    ).toEqual({ status: 'offline', lastSeenAt: '2026-03-05T02:00:00.000Z', lastSeen: expect.any(String) });
  });
});

describe('mergeProfileUpdate', () => {
  it.each<[string, Record<string, unknown>, string, Partial<DodavaviProfile>]>([
    [
      'a newer presence and a page; the email stays',
      { status: 'offline', lastSeenAt: '2026-03-05T02:00:00Z', currentPage: 'https://shop.example/p/2' },
      '访客 8F3A',
      { status: 'offline', email: 'wang@corp.example', name: '王经理', currentPage: 'https://shop.example/p/2' },
    ],
    [
      'an older presence loses; a specific name wins',
      { status: 'offline', lastSeenAt: '2026-03-05T01:00:00Z' },
      '采购王总',
      { status: 'online', lastSeenAt: '2026-03-05T01:59:00.000Z', name: '采购王总' },
    ],
  ])('%s', (_name, payload, name, expected) => {
    const fields = readVisitorPresencePayload(payload);
    expect(mergeProfileUpdate(kept, { fields, name })).toMatchObject(expected);
  });
});
