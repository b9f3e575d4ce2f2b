import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { readNoticePreferences, saveNoticePreferences } from './noticePreferences';
import {
  noticeSoundFileUrls,
  noticeSoundPresets,
  type NoticeSoundKind,
  type NoticeSoundPreset,
} from './noticeSoundManifest';
import {
  getNoticeSoundSelection,
  noticeSoundUrl,
  readNoticeSoundSelections,
  resolveNoticeSoundSelection,
  storeNoticeSoundSelection,
} from './noticeSoundSelections';

const SELECTIONS = 'ondaro:notice-sound-selections:v1';
const PREFERENCES = 'ondaro:message-notice-preferences';
const ALL_ON = { desktop: true, queueAlert: true, messageSound: true, newVisitorSound: true, queueSound: true };

beforeEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('the preset table', () => {
  it('lists five, two and three presets, each kind starting with its default', () => {
    const ids = Object.fromEntries(
      Object.entries(noticeSoundPresets).map(([kind, list]) => [kind, list.map((p) => p.id)]),
    );
    expect(ids).toEqual({
      message: ['default', 'soft-dingdong', 'bright-double', 'soft-ping', 'message-bell'],
      newVisitor: ['default', 'visitor-natural-male'],
      queue: ['default', 'queue-natural-male', 'queue-chime'],
    });
    expect(new Set(Object.values(noticeSoundPresets).flatMap((list) => list.map((p) => p.file))).size).toBe(8);
  });

  it('finds a static copy of every built-in sound file, and every preset has its URL', () => {
    const folder = fs
      .readdirSync(path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../resources/sounds'))
      .sort();
    expect([...noticeSoundFileUrls.keys()].sort()).toEqual(folder);
    for (const [file, url] of noticeSoundFileUrls) {
      expect(url).toMatch(new RegExp(`${file.replace('.wav', '')}(\\.[0-9a-f]{8})?\\.wav$`));
    }
    for (const [kind, list] of Object.entries(noticeSoundPresets) as [
      NoticeSoundKind,
      readonly NoticeSoundPreset[],
    ][]) {
      for (const preset of list) expect(noticeSoundUrl(kind, preset.id)).toBe(noticeSoundFileUrls.get(preset.file));
      expect(noticeSoundUrl(kind, 'auto')).toBe(noticeSoundFileUrls.get(list[0]!.file));
    }
  });
});

describe('sound selections', () => {
  it.each([
    ['a legacy id of its own kind', { queue: 'queue-male' }, 'queue', 'default'],
    ['a legacy id of another kind', { message: 'queue-male' }, 'message', 'auto'],
    ['a preset id in other letter case', { message: 'Soft-Ping' }, 'message', 'auto'],
    ['a preset id with blanks', { message: ' soft-ping' }, 'message', 'auto'],
    ['a preset id', { message: 'soft-ping' }, 'message', 'soft-ping'],
    ['"custom"', { newVisitor: 'custom' }, 'newVisitor', 'custom'],
  ] as const)('stored %s', (_name, stored, kind, expected) => {
    localStorage.setItem(SELECTIONS, JSON.stringify(stored));
    expect(getNoticeSoundSelection(kind)).toBe(expected);
  });

  it.each(['[1]', '"x"', '{oops'])('reads %s as no selections', (text) => {
    localStorage.setItem(SELECTIONS, text);
    expect(readNoticeSoundSelections()).toEqual({});
  });

  it('stores normalised values and refuses others', () => {
    expect(storeNoticeSoundSelection('queue', 'queue-female')).toEqual({ queue: 'default' });
    expect(() => storeNoticeSoundSelection('message', 'queue-female')).toThrow('不支持的提示音选项');
    expect(storeNoticeSoundSelection('message', 'auto')).toEqual({ queue: 'default', message: 'auto' });
    expect(JSON.parse(localStorage.getItem(SELECTIONS)!)).toEqual({ queue: 'default', message: 'auto' });
  });

  it('without storage reads "auto" and refuses to store', () => {
    const pageStorage = Object.getOwnPropertyDescriptor(window, 'localStorage')!;
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get: () => {
        throw new Error('denied');
      },
    });
    try {
      expect(getNoticeSoundSelection('queue')).toBe('auto');
      expect(() => storeNoticeSoundSelection('queue', 'default')).toThrow(
        '当前设备无法保存声音选择，请检查本地存储权限',
      );
    } finally {
      Object.defineProperty(window, 'localStorage', pageStorage);
    }
  });

  it.each([
    ['auto', '铃声.mp3', 'custom'],
    ['', undefined, 'default'],
    ['auto', undefined, 'default'],
    ['soft-ping', '铃声.mp3', 'soft-ping'],
  ])('shows "%s" with custom name %s as "%s"', (selection, name, shown) => {
    expect(resolveNoticeSoundSelection(selection, name)).toBe(shown);
  });

  it.each([['custom'], ['nope']])('has no built-in URL for "%s"', (selection) => {
    expect(() => noticeSoundUrl('message', selection)).toThrow('找不到所选的内置提示音');
  });
});

describe('notice preferences', () => {
  it.each([
    ['nothing', null, ALL_ON],
    ['a text for desktop', '{"desktop":"no"}', ALL_ON],
    ['queueSound off', '{"queueSound":false}', { ...ALL_ON, queueSound: false }],
    ['an array', '[false]', ALL_ON],
    ['not JSON', '{', ALL_ON],
  ])('stored %s', (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(PREFERENCES, stored);
    expect(readNoticePreferences()).toEqual(expected);
  });

  it('keeps a save that cannot be written in memory unless persistence is required', () => {
    const write = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    expect(() => saveNoticePreferences({ desktop: false }, { requirePersistence: true })).toThrow('quota');
    expect(readNoticePreferences().desktop).toBe(true);
    saveNoticePreferences({ desktop: false, queueAlert: 'no' });
    expect(readNoticePreferences()).toEqual({ ...ALL_ON, desktop: false });
    write.mockRestore();
    saveNoticePreferences({ messageSound: false });
    expect(JSON.parse(localStorage.getItem(PREFERENCES)!)).toEqual({ ...ALL_ON, desktop: false, messageSound: false });
  });
});
