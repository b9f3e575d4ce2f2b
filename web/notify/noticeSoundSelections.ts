import {
  isNoticeSoundKind,
  noticeSoundFileUrls,
  noticeSoundPresets,
  type NoticeSoundKind,
} from './noticeSoundManifest';

export { noticeSoundPresets };

/** "auto", "custom" or a preset id of the kind. */
export type NoticeSoundSelection = string;
export type NoticeSoundSelections = Partial<Record<NoticeSoundKind, NoticeSoundSelection>>;

export const NOTICE_SOUND_SELECTIONS_KEY = 'ondaro:notice-sound-selections:v1';

// Ids that older versions stored; each still means its own kind's default.
const LEGACY_IDS: Readonly<Record<NoticeSoundKind, readonly string[]>> = {
  message: [],
  newVisitor: ['visitor-standard', 'visitor-friendly', 'visitor-male'],
  queue: ['queue-female', 'queue-male'],
};

export function normalizeNoticeSoundSelection(kind: unknown, value: unknown): NoticeSoundSelection | undefined {
  if (typeof value !== 'string' || !isNoticeSoundKind(kind)) return undefined;
  const selection = LEGACY_IDS[kind].includes(value) ? 'default' : value;
  if (selection === 'auto' || selection === 'custom') return selection;
  return noticeSoundPresets[kind].some((preset) => preset.id === selection) ? selection : undefined;
}

export function isNoticeSoundSelectionSupported(kind: unknown, value: unknown): boolean {
  return normalizeNoticeSoundSelection(kind, value) !== undefined;
}

function pageStorage(): Storage | undefined {
  try {
    return typeof window === 'undefined' ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

export function readNoticeSoundSelections(storage: Storage | undefined = pageStorage()): NoticeSoundSelections {
  try {
    const stored = storage?.getItem(NOTICE_SOUND_SELECTIONS_KEY);
    if (!stored) return {};
    const record: unknown = JSON.parse(stored);
    if (record === null || typeof record !== 'object' || Array.isArray(record)) return {};
    const selections: NoticeSoundSelections = {};
    for (const kind of Object.keys(noticeSoundPresets) as NoticeSoundKind[]) {
      const value = normalizeNoticeSoundSelection(kind, (record as Record<string, unknown>)[kind]);
      if (value !== undefined) selections[kind] = value;
    }
    return selections;
  } catch {
    return {};
  }
}

export function getNoticeSoundSelection(kind: NoticeSoundKind): NoticeSoundSelection {
  return readNoticeSoundSelections()[kind] ?? 'auto';
}

export function storeNoticeSoundSelection(
  kind: NoticeSoundKind,
  value: unknown,
  storage: Storage | undefined = pageStorage(),
): NoticeSoundSelections {
  const selection = normalizeNoticeSoundSelection(kind, value);
  if (selection === undefined) throw new Error('不支持的提示音选项');
  if (!storage) throw new Error('当前设备无法保存声音选择，请检查本地存储权限');
  const record = { ...readNoticeSoundSelections(storage), [kind]: selection };
  storage.setItem(NOTICE_SOUND_SELECTIONS_KEY, JSON.stringify(record));
  return record;
}

/** The choice the settings page shows as in effect. */
export function resolveNoticeSoundSelection(selection: string | undefined, customName: string | undefined) {
  if (!selection || selection === 'auto') return customName ? 'custom' : 'default';
  return selection;
}

export function noticeSoundUrl(kind: NoticeSoundKind, selection: unknown): string {
  const normalized = normalizeNoticeSoundSelection(kind, selection);
  const id = normalized === 'auto' ? 'default' : normalized;
  const preset = noticeSoundPresets[kind]?.find((entry) => entry.id === id);
  const url = preset ? noticeSoundFileUrls.get(preset.file) : undefined;
  if (!url) throw new Error('找不到所选的内置提示音');
  return url;
}
