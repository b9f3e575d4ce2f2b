import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DesktopBridge } from '../core/desktopPort/bridgeTypes';
import { browserBridge } from '../core/desktopPort/browserBridge';
import { FakeAudioContext } from './testing/fakeAudio';
import { createFakeBridge, type FakeBridge } from './testing/fakeBridge';
import type * as SoundsModule from './noticeSounds';

const desktopEnvironment = vi.hoisted(() => ({ inShell: false, bridge: undefined as unknown as DesktopBridge }));
vi.mock('../desktop', () => ({
  get isDesktopShell() {
    return desktopEnvironment.inShell;
  },
  getDesktopBridge: () => Promise.resolve(desktopEnvironment.bridge),
}));

type Sounds = typeof SoundsModule;
let sounds: Sounds;
let bridge: FakeBridge;
const NOW = 1_800_000_000_000;

async function load(inShell: boolean, desktopVariant = true) {
  vi.resetModules();
  FakeAudioContext.instances = [];
  bridge = createFakeBridge();
  desktopEnvironment.inShell = inShell;
  desktopEnvironment.bridge = desktopVariant ? bridge : browserBridge;
  sounds = await import('./noticeSounds');
}

const audio = () => FakeAudioContext.instances[0]!;
const playing = () => audio()?.started.filter((source) => source.kind === 'buffer' || source.type === 'triangle') ?? [];
const chimeNotes = () =>
  playing()
    .filter((source) => source.type === 'triangle')
    .map((source) => source.frequency.values[0]);
const flush = async () => {
  for (let step = 0; step < 10; step += 1) await vi.advanceTimersByTimeAsync(0);
};
// jsdom's Blob reads no bytes; the page's does.
const readableBlob = (bytes: Uint8Array<ArrayBuffer>) =>
  Object.assign(new Blob([bytes]), { arrayBuffer: () => Promise.resolve(bytes.slice().buffer) });

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  localStorage.clear();
  vi.stubGlobal('AudioContext', FakeAudioContext);
  vi.stubGlobal(
    'fetch',
    vi.fn(() => Promise.reject(new TypeError('offline'))),
  );
  await load(false);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('the sound queue', () => {
  it('plays one sound after another and skips one whose notice expired while it waited', async () => {
    const first = sounds.playNotice('message', NOW + 60_000);
    const second = sounds.playNotice('queue', NOW + 60_000);
    const third = sounds.playNotice('message', NOW + 1_000);
    await flush();
    expect(chimeNotes()).toEqual([987.77, 1318.51, 1760]);
    vi.setSystemTime(NOW + 2_000);
    audio().endAll();
    expect(await first).toBe(true);
    await flush();
    expect(chimeNotes()).toEqual([987.77, 1318.51, 1760]);
    audio().endAll();
    expect(await second).toBe(true);
    expect(await third).toBe(false);
  });

  it('goes on after a failing turn', async () => {
    const failing = sounds.playNotice('message', undefined, 'Default');
    const next = sounds.playNotice('message');
    expect(await failing).toBe(false);
    await flush();
    audio().endAll();
    expect(await next).toBe(true);
  });

  it('tests the switch when the turn comes; a sound test plays a switched-off kind', async () => {
    const queued = sounds.playNotice('newVisitor', undefined, undefined, true);
    localStorage.setItem('ondaro:message-notice-preferences', JSON.stringify({ newVisitorSound: false }));
    expect(await queued).toBe(false);
    const test = sounds.testNoticeSound('newVisitor', 'auto');
    await flush();
    audio().endAll();
    await expect(test).resolves.toBeUndefined();
  });

  it.each(['Default', ' auto', 'CUSTOM', 'queue-chime'])(
    'a sound test with the selection "%s" throws',
    async (selection) => {
      await expect(sounds.testNoticeSound('message', selection)).rejects.toThrow(
        '提示音播放失败，请检查声音文件和设备播放权限',
      );
    },
  );
});

describe('inside the shell', () => {
  it.each([
    ['plays through the shell', undefined, 'auto', true, 0],
    ['falls back to the page for "auto"', '播放失败', 'auto', true, 3],
    ['plays nothing more for "custom"', '播放失败', 'custom', false, 0],
  ])('%s', async (_name, shellError, selection, played, pageNotes) => {
    await load(true);
    if (shellError) bridge.playNoticeSound.mockRejectedValueOnce(shellError);
    const result = sounds.playNotice('message', undefined, selection);
    await flush();
    expect(chimeNotes()).toHaveLength(pageNotes);
    if (pageNotes) audio().endAll();
    expect(await result).toBe(played);
    expect(bridge.playNoticeSound).toHaveBeenCalledWith('message', selection);
  });

  it('plays through the page when the bridge failed to start', async () => {
    await load(true, false);
    const result = sounds.playNotice('queue');
    await flush();
    audio().endAll();
    expect(await result).toBe(true);
    expect(bridge.playNoticeSound).not.toHaveBeenCalled();
  });

  it('stores a custom sound with the shell and selects it', async () => {
    await load(true);
    const bytes = new Uint8Array([0xff, 0xfb, 0x90, 0x00]);
    const picked = Object.assign(readableBlob(bytes), { name: 'ring.mp3' });
    const saved = await sounds.saveCustomNoticeSound('queue', picked);
    expect(saved).toEqual({ names: { queue: 'ring.mp3' } });
    expect(bridge.saveNoticeSound).toHaveBeenCalledWith('queue', bytes);
    expect(JSON.parse(localStorage.getItem('ondaro:notice-sound-selections:v1')!)).toEqual({ queue: 'custom' });
  });
});

describe('decoded sounds in a browser', () => {
  it('plays a custom sound kept in the browser for "auto", decoded once', async () => {
    const stored = readableBlob(new Uint8Array(12));
    vi.doMock('./customSoundStore', () => ({
      readCustomSound: (kind: string) => Promise.resolve(kind === 'message' ? stored : undefined),
      writeCustomSound: vi.fn(),
    }));
    await load(false);
    for (let turn = 0; turn < 2; turn += 1) {
      const result = sounds.playNotice('message');
      await flush();
      expect(playing().at(-1)?.kind).toBe('buffer');
      audio().endAll();
      expect(await result).toBe(true);
    }
    expect(audio().decodes).toBe(1);
    vi.doUnmock('./customSoundStore');
  });

  it('decodes again after the selection changed', async () => {
    const stored = readableBlob(new Uint8Array(12));
    vi.doMock('./customSoundStore', () => ({
      readCustomSound: (kind: string) => Promise.resolve(kind === 'message' ? stored : undefined),
      writeCustomSound: vi.fn(),
    }));
    await load(false);
    const first = sounds.playNotice('message');
    await flush();
    audio().endAll();
    await first;
    sounds.setNoticeSoundSelection('message', 'custom');
    const second = sounds.playNotice('message');
    await flush();
    audio().endAll();
    expect(await second).toBe(true);
    expect(audio().decodes).toBe(2);
    vi.doUnmock('./customSoundStore');
  });
});
