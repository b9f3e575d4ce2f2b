import { getDesktopBridge, isDesktopShell } from '../desktop';
import { readCustomSound, writeCustomSound } from './customSoundStore';
import { readNoticePreferences } from './noticePreferences';
import { NOTICE_SOUND_KINDS, isNoticeSoundKind, type NoticeSoundKind } from './noticeSoundManifest';
import {
  getNoticeSoundSelection,
  isNoticeSoundSelectionSupported,
  noticeSoundUrl,
  storeNoticeSoundSelection,
  type NoticeSoundSelections,
} from './noticeSoundSelections';
import { ensureAudioRunning, pageAudioContext, playFallbackChime, playSoundBuffer, setAudioPreload } from './pageAudio';
import { validateNoticeSoundFile, type PickedFile } from './soundFileChecks';

export const CUSTOM_SOUND_NAMES_KEY = 'ondaro:custom-notice-sound-names';
const PLAY_FAILED = '提示音播放失败，请检查声音文件和设备播放权限';
const SELECTION_NOT_SAVED = '音频文件已保存，但声音选择未保存。请检查本地存储权限后重新选择自定义音频。';

const generations: Record<NoticeSoundKind, number> = { message: 0, newVisitor: 0, queue: 0 };
const decoded = new Map<string, AudioBuffer>();
const loading = new Map<string, Promise<AudioBuffer | undefined>>();
let tail: Promise<unknown> = Promise.resolve();

/** One page-wide queue: a turn starts when the one before it has settled, so sounds never overlap. */
function queueTurn<T>(turn: () => Promise<T>): Promise<T> {
  const result = tail.then(turn);
  tail = result.catch(() => undefined);
  return result;
}

const expired = (expiresAtMs: number | undefined) => expiresAtMs !== undefined && expiresAtMs <= Date.now();

const SOUND_SWITCH = { message: 'messageSound', newVisitor: 'newVisitorSound', queue: 'queueSound' } as const;

function soundSwitchOn(kind: string): boolean {
  const preferences = readNoticePreferences();
  return preferences[SOUND_SWITCH[kind as NoticeSoundKind] ?? 'messageSound'];
}

async function fetchSoundBytes(kind: NoticeSoundKind, selection: string): Promise<ArrayBuffer | undefined> {
  if (!isDesktopShell && (selection === 'auto' || selection === 'custom')) {
    const custom = await readCustomSound(kind);
    if (custom) return custom.arrayBuffer();
  }
  if (selection === 'custom') return undefined;
  const response = await fetch(noticeSoundUrl(kind, selection));
  return response.ok ? response.arrayBuffer() : undefined;
}

/** The decoded sound of a kind and selection, fetched and decoded once per generation; never rejects. */
function loadNoticeSound(audio: AudioContext, kind: NoticeSoundKind, selection: string) {
  const generation = generations[kind];
  const key = `${kind}:${selection}:${generation}`;
  const cached = decoded.get(key);
  if (cached) return Promise.resolve(cached);
  const pending = loading.get(key);
  if (pending) return pending;
  const load = (async () => {
    try {
      const bytes = await fetchSoundBytes(kind, selection);
      if (!bytes) return undefined;
      const buffer = await audio.decodeAudioData(bytes);
      if (generations[kind] === generation) decoded.set(key, buffer);
      return buffer;
    } catch {
      return undefined;
    } finally {
      loading.delete(key);
    }
  })();
  loading.set(key, load);
  return load;
}

setAudioPreload(() => {
  const audio = pageAudioContext();
  if (!audio) return;
  // Only warms the cache: a failed load means the sound loads again when it plays.
  for (const kind of NOTICE_SOUND_KINDS) void loadNoticeSound(audio, kind, getNoticeSoundSelection(kind));
});

async function playThroughPage(kind: NoticeSoundKind, expiresAtMs: number | undefined, selection: string) {
  try {
    const running = await ensureAudioRunning();
    const audio = pageAudioContext();
    if (!running || !audio || expired(expiresAtMs)) return false;
    const buffer = await loadNoticeSound(audio, kind, selection);
    if (expired(expiresAtMs)) return false;
    if (buffer) {
      await playSoundBuffer(audio, buffer);
      return true;
    }
    if (selection !== 'auto') return false;
    await playFallbackChime(audio);
    return true;
  } catch {
    return false;
  }
}

async function playTurn(kind: string, expiresAtMs: number | undefined, given: string | undefined, check: boolean) {
  if ((check && !soundSwitchOn(kind)) || expired(expiresAtMs)) return false;
  const selection = given ?? (isNoticeSoundKind(kind) ? getNoticeSoundSelection(kind) : 'auto');
  if (!isNoticeSoundKind(kind) || !isNoticeSoundSelectionSupported(kind, selection)) return false;
  if (isDesktopShell) {
    try {
      const bridge = await getDesktopBridge();
      if (expired(expiresAtMs)) return false;
      if (bridge.isDesktop) {
        await bridge.playNoticeSound(kind, selection);
        return true;
      }
    } catch {
      if (selection === 'custom') return false;
    }
  }
  return playThroughPage(kind, expiresAtMs, selection);
}

/**
 * Queues a notice sound; answers whether one was played, once its turn has run. Never rejects: a
 * failure only means no sound, so callers may drop it.
 */
export function playNotice(
  kind: string = 'message',
  expiresAtMs?: number,
  selection?: string,
  checkPreference = false,
): Promise<boolean> {
  return queueTurn(() => playTurn(kind, expiresAtMs, selection, checkPreference));
}

/** Plays a kind's sound for the settings page, even with its switch off. */
export async function testNoticeSound(kind: NoticeSoundKind, selection: string): Promise<void> {
  if (!(await playNotice(kind, undefined, selection))) throw new Error(PLAY_FAILED);
}

/** Plays a picked, unsaved file through the page. */
export async function previewNoticeSoundFile(file: PickedFile): Promise<void> {
  const bytes = await validateNoticeSoundFile(file);
  await queueTurn(async () => {
    const running = await ensureAudioRunning();
    const audio = pageAudioContext();
    if (!running || !audio) throw new Error('提示音播放失败，请检查设备播放权限');
    const buffer = await audio.decodeAudioData(bytes.slice().buffer);
    await playSoundBuffer(audio, buffer);
  });
}

/** Drops the kind's decoded sounds; a load under way no longer fills the cache. */
export function invalidateNoticeSoundKind(kind: NoticeSoundKind): void {
  generations[kind] += 1;
  const prefix = `${kind}:`;
  for (const key of [...decoded.keys()]) if (key.startsWith(prefix)) decoded.delete(key);
  for (const key of [...loading.keys()]) if (key.startsWith(prefix)) loading.delete(key);
}

export function setNoticeSoundSelection(kind: NoticeSoundKind, value: string): NoticeSoundSelections {
  const record = storeNoticeSoundSelection(kind, value);
  invalidateNoticeSoundKind(kind);
  return record;
}

export type CustomNoticeSoundNames = Partial<Record<NoticeSoundKind, string>>;

export function readCustomNoticeSoundNames(): CustomNoticeSoundNames {
  try {
    if (typeof window === 'undefined') return {};
    const record: unknown = JSON.parse(window.localStorage.getItem(CUSTOM_SOUND_NAMES_KEY) ?? '{}');
    if (record === null || typeof record !== 'object') return {};
    const names: CustomNoticeSoundNames = {};
    for (const kind of NOTICE_SOUND_KINDS) {
      const name = (record as Record<string, unknown>)[kind];
      if (typeof name === 'string' && name.trim()) names[kind] = name.trim();
    }
    return names;
  } catch {
    return {};
  }
}

/** Stores a custom sound (in the shell, else in the browser) and selects it. */
export async function saveCustomNoticeSound(
  kind: NoticeSoundKind,
  file: PickedFile & Blob,
): Promise<{ names: CustomNoticeSoundNames; selectionError?: string }> {
  if (!isNoticeSoundKind(kind)) throw new Error('不支持的提示音类型');
  const bytes = await validateNoticeSoundFile(file);
  const bridge = await getDesktopBridge();
  if (bridge.isDesktop) await bridge.saveNoticeSound(kind, bytes);
  else await writeCustomSound(kind, file);
  const names = { ...readCustomNoticeSoundNames(), [kind]: file.name };
  invalidateNoticeSoundKind(kind);
  try {
    window.localStorage.setItem(CUSTOM_SOUND_NAMES_KEY, JSON.stringify(names));
  } catch {
    // The name only labels the stored sound in the settings page.
  }
  try {
    setNoticeSoundSelection(kind, 'custom');
    return { names };
  } catch {
    return { names, selectionError: SELECTION_NOT_SAVED };
  }
}
