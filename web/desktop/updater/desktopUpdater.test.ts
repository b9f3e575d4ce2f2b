import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DesktopBridge, WindowState } from '../../core/desktopPort/bridgeTypes';
import { browserBridge } from '../../core/desktopPort/browserBridge';
import {
  CHECK_DELAY_MS,
  NOTICE_DELAY_MS,
  UPDATE_READY_KEY,
  announceInstalledUpdate,
  runUpdateStep,
  startDesktopUpdater,
  type UpdaterEnvironment,
} from './desktopUpdater';
import type { DownloadEvent, UpdateOffer, UpdaterPlatform } from './updaterPlatform';

class MemoryStorage {
  readonly items = new Map<string, string>();
  getItem = vi.fn((key: string) => this.items.get(key) ?? null);
  setItem = vi.fn((key: string, value: string) => void this.items.set(key, value));
  removeItem = vi.fn((key: string) => void this.items.delete(key));
}

interface Setup {
  inShell?: boolean;
  runningVersion?: string | Error;
  offer?: Partial<UpdateOffer> | null | Error;
  events?: DownloadEvent[];
  platform?: DesktopBridge['platform'];
  visibility?: DocumentVisibilityState;
  window?: WindowState | Error;
}

function setUp(setup: Setup = {}) {
  const storage = new MemoryStorage();
  const notices: unknown[] = [];
  const calls: string[] = [];
  const offer: UpdateOffer | null =
    setup.offer === null || setup.offer instanceof Error
      ? null
      : {
          currentVersion: '0.1.47',
          version: '0.1.48',
          download: async (onEvent) => {
            calls.push('download');
            for (const event of setup.events ?? []) onEvent(event);
          },
          install: async () => {
            calls.push(`install with record ${storage.items.get(UPDATE_READY_KEY)}`);
          },
          ...setup.offer,
        };
  const updater: UpdaterPlatform = {
    check: vi.fn(async (timeoutMs: number) => {
      calls.push(`check ${timeoutMs}`);
      if (setup.offer instanceof Error) throw setup.offer;
      return offer;
    }),
    appVersion: async () => {
      if (setup.runningVersion instanceof Error) throw setup.runningVersion;
      return setup.runningVersion ?? '0.1.47';
    },
    relaunch: async () => void calls.push('relaunch'),
  };
  const environment: UpdaterEnvironment = {
    inShell: setup.inShell ?? true,
    updater: () => updater,
    bridge: async () => ({
      ...browserBridge,
      isDesktop: true,
      platform: setup.platform ?? 'linux',
      getWindowState: async () => {
        if (setup.window instanceof Error) throw setup.window;
        return setup.window ?? { focused: false, minimized: false, visible: setup.visibility !== 'hidden' };
      },
    }),
    storage: () => storage as unknown as Storage,
    visibility: () => setup.visibility ?? 'visible',
    showNotice: (notice) => notices.push(notice),
    now: () => 1_700_000_000_000,
  };
  return { environment, storage, notices, calls, updater };
}

const logged = () =>
  vi.mocked(console.info).mock.calls.map(([line, detail]) => [String(line).replace('[desktop-updater] ', ''), detail]);

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the installed notice', () => {
  it.each([
    [
      'the running version with a "v"',
      '{"version":" v0.1.47 ","readyAt":1}',
      '0.1.47',
      true,
      false,
      ['installed_notice_shown', { version: '0.1.47' }],
    ],
    [
      'a record of a "V" running version',
      '{"version":"0.1.47"}',
      'V0.1.47',
      true,
      false,
      ['installed_notice_shown', { version: '0.1.47' }],
    ],
    [
      'another version',
      '{"version":"0.1.48"}',
      '0.1.47',
      false,
      true,
      ['installed_notice_version_mismatch', { currentVersion: '0.1.47', expectedVersion: '0.1.48' }],
    ],
    ['a blank version', '{"version":"  "}', '0.1.47', false, false, ['installed_notice_invalid', {}]],
    ['a version that is no text', '{"version":48}', '0.1.47', false, false, ['installed_notice_invalid', {}]],
    ['no record at all', 'null', '0.1.47', false, false, ['installed_notice_invalid', {}]],
    ['no JSON', '{version', '0.1.47', false, false, ['installed_notice_invalid', { message: expect.any(String) }]],
    [
      'an unreadable running version',
      '{"version":"0.1.47"}',
      new Error('gone'),
      false,
      true,
      ['installed_notice_failed', { message: 'gone' }],
    ],
  ] as const)('for %s', async (_, record, runningVersion, shown, kept, line) => {
    const { environment, storage, notices } = setUp({ runningVersion });
    storage.items.set(UPDATE_READY_KEY, record);
    const done = announceInstalledUpdate(environment);
    await vi.advanceTimersByTimeAsync(NOTICE_DELAY_MS);
    await done;
    expect(notices).toEqual(
      shown ? [{ key: 'desktop-update-0.1.47', message: '更新完成', description: 'Velmora客服已更新至 v0.1.47' }] : [],
    );
    expect(storage.items.has(UPDATE_READY_KEY)).toBe(kept);
    expect(logged()).toEqual([line]);
  });

  it('waits before showing the notice', async () => {
    const { environment, storage, notices } = setUp();
    storage.items.set(UPDATE_READY_KEY, '{"version":"0.1.47"}');
    void announceInstalledUpdate(environment);
    await vi.advanceTimersByTimeAsync(NOTICE_DELAY_MS - 1);
    expect(notices).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(notices).toHaveLength(1);
  });
});

describe('the update step', () => {
  const events: DownloadEvent[] = [
    { event: 'Started', data: { contentLength: 10 } },
    { event: 'Progress', data: { chunkLength: 4 } },
    { event: 'Progress', data: { chunkLength: 6 } },
    { event: 'Finished' },
  ];
  const record = JSON.stringify({ version: '0.1.48', readyAt: 1_700_000_000_000 });

  const minimised = { focused: false, minimized: true, visible: true };
  it.each([
    ['linux', 'a visible page', 'visible', undefined, 'restart_required_visible_window', false],
    ['linux', 'a window hidden to the tray', 'hidden', undefined, 'relaunch_hidden_window', true],
    ['windows', 'a window hidden to the tray', 'hidden', undefined, 'relaunch_hidden_window', true],
    ['linux', 'a minimised window', 'hidden', minimised, 'restart_required_visible_window', false],
    ['linux', 'an unknown window state', 'hidden', new Error('gone'), 'restart_required_visible_window', false],
    ['macos', 'a visible page', 'visible', undefined, 'relaunch_macos_after_update', true],
  ] as const)('on %s with %s ends with %s', async (platform, _, visibility, window, last, relaunched) => {
    const { environment, calls } = setUp({ platform, visibility, window, events });
    await runUpdateStep(environment);
    expect(calls).toEqual([
      'check 15000',
      'download',
      `install with record ${record}`,
      ...(relaunched ? ['relaunch'] : []),
    ]);
    expect(logged()).toEqual([
      ['available', { currentVersion: '0.1.47', version: '0.1.48' }],
      ['download_started', { version: '0.1.48', contentLength: 10 }],
      ['download_finished', { version: '0.1.48', downloadedBytes: 10 }],
      ['install_started', { version: '0.1.48' }],
      ['installed', { version: '0.1.48', restartPolicy: 'macos-auto-relaunch' }],
      [last, { version: '0.1.48' }],
    ]);
  });

  it('logs contentLength 0 when the server gives no size', async () => {
    const { environment } = setUp({ events: [{ event: 'Started', data: {} }, { event: 'Finished' }] });
    await runUpdateStep(environment);
    expect(logged()).toContainEqual(['download_started', { version: '0.1.48', contentLength: 0 }]);
  });

  it.each([
    ['no newer release', { offer: null }, [['no_update', {}]]],
    [
      'a failed check',
      { offer: new Error('update check failed: timed out after 15000 ms') },
      [['failed', { message: 'update check failed: timed out after 15000 ms' }]],
    ],
    [
      'a refused signature',
      { offer: { download: () => Promise.reject('update signature: the signature does not match the file') } },
      [
        ['available', { currentVersion: '0.1.47', version: '0.1.48' }],
        ['failed', { message: 'update signature: the signature does not match the file' }],
      ],
    ],
  ] as const)('after %s writes no record', async (_, setup, lines) => {
    const { environment, storage } = setUp(setup as Setup);
    await runUpdateStep(environment);
    expect(logged()).toEqual(lines);
    expect(storage.setItem).not.toHaveBeenCalled();
  });

  it('keeps the record after a failed install', async () => {
    const { environment, storage } = setUp({ offer: { install: () => Promise.reject(new Error('read-only')) } });
    await runUpdateStep(environment);
    expect(logged().at(-1)).toEqual(['failed', { message: 'read-only' }]);
    expect(storage.items.get(UPDATE_READY_KEY)).toBe(record);
  });
});

describe('startDesktopUpdater', () => {
  it('runs once per page: the notice at once, the check 10 s later; in a browser nothing at all', async () => {
    const browser = setUp({ inShell: false });
    await announceInstalledUpdate(browser.environment);
    await runUpdateStep(browser.environment);
    expect(browser.storage.getItem).not.toHaveBeenCalled();
    expect(browser.updater.check).not.toHaveBeenCalled();
    expect(logged()).toEqual([]);

    const { environment, storage, updater } = setUp({ offer: null });
    storage.items.set(UPDATE_READY_KEY, '{"version":"0.1.47"}');
    startDesktopUpdater(environment);
    startDesktopUpdater(environment);
    expect(storage.getItem).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(CHECK_DELAY_MS - 1);
    expect(updater.check).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(updater.check).toHaveBeenCalledTimes(1);
  });
});
