import type { NoticeSoundKind } from '../core/desktopPort/bridgeTypes';

export type { NoticeSoundKind };

export interface NoticeSoundPreset {
  id: string;
  label: string;
  file: string;
}

export type NoticeSoundPresets = Readonly<Record<NoticeSoundKind, readonly NoticeSoundPreset[]>>;

// The shell keeps the same table as its stored manifest; both play the same files by these names.
const MANIFEST_TEXT =
  '{"message":[{"id":"default","label":"系统默认","file":"service-desk-dingdong.wav"},' +
  '{"id":"soft-dingdong","label":"柔和叮咚","file":"soft-dingdong.wav"},' +
  '{"id":"bright-double","label":"清脆双音","file":"bright-double.wav"},' +
  '{"id":"soft-ping","label":"轻提示","file":"soft-ping.wav"},' +
  '{"id":"message-bell","label":"清脆铃声","file":"message-bell.wav"}],' +
  '"newVisitor":[{"id":"default","label":"系统默认","file":"new-visitor.wav"},' +
  '{"id":"visitor-natural-male","label":"自然男声","file":"mandarin-male.wav"}],' +
  '"queue":[{"id":"default","label":"系统默认","file":"new-visitor.wav"},' +
  '{"id":"queue-natural-male","label":"自然男声","file":"mandarin-male.wav"},' +
  '{"id":"queue-chime","label":"短铃提醒","file":"queue-chime.wav"}]}';

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    for (const inner of Object.values(value)) deepFreeze(inner);
    Object.freeze(value);
  }
  return value;
}

export const noticeSoundPresets: NoticeSoundPresets = deepFreeze(JSON.parse(MANIFEST_TEXT) as NoticeSoundPresets);

export const NOTICE_SOUND_KINDS: readonly NoticeSoundKind[] = ['message', 'newVisitor', 'queue'];

export function isNoticeSoundKind(value: unknown): value is NoticeSoundKind {
  return typeof value === 'string' && (NOTICE_SOUND_KINDS as readonly string[]).includes(value);
}

// The built-in sounds live once, beside the shell's resources; the build copies them under hashed names.
const bundledSounds = import.meta.glob<string>('../../resources/sounds/*.wav', {
  eager: true,
  query: '?url',
  import: 'default',
});

function fileUrls(): ReadonlyMap<string, string> {
  const files = new Set(NOTICE_SOUND_KINDS.flatMap((kind) => noticeSoundPresets[kind].map((preset) => preset.file)));
  const urls = new Map<string, string>();
  for (const [path, url] of Object.entries(bundledSounds)) {
    const name = path.slice(path.lastIndexOf('/') + 1);
    if (!files.has(name)) continue;
    urls.set(name, typeof document === 'undefined' ? url : new URL(url, document.baseURI).href);
  }
  return urls;
}

/** The URL of each built-in sound file's copy among the web client's static files. */
export const noticeSoundFileUrls: ReadonlyMap<string, string> = fileUrls();
