// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { readTrayStatusChange } from './trayRequest';

describe('tray status-change requests', () => {
  it.each([
    [
      'a status in capitals between blanks',
      { scope: 's', requestId: 0, status: ' BUSY ' },
      { scope: 's', requestId: 0, status: 'busy' },
    ],
    [
      'a mobile-notify change',
      { scope: 's', requestId: 4, mobilePushWithDesktop: false },
      { scope: 's', requestId: 4, mobilePushWithDesktop: false },
    ],
    [
      'an unknown status beside a flag',
      { scope: 's', requestId: 4, status: 'gone', mobilePushWithDesktop: true },
      { scope: 's', requestId: 4, mobilePushWithDesktop: true },
    ],
    ['a request id as text', { scope: 's', requestId: '5', status: 'online' }, null],
    ['a fractional request id', { scope: 's', requestId: 1.5, status: 'online' }, null],
    ['a request id past the safe range', { scope: 's', requestId: 2 ** 53, status: 'online' }, null],
    ['an empty scope', { scope: '', requestId: 1, status: 'online' }, null],
    ['an unknown status and no flag', { scope: 's', requestId: 1, status: 'gone', mobilePushWithDesktop: 'yes' }, null],
    ['no payload', null, null],
  ])('%s', (_name, payload, expected) => {
    expect(readTrayStatusChange(payload)).toEqual(expected);
  });
});
