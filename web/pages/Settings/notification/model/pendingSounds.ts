import type { NoticeSoundKind } from '../../../../core/desktopPort/bridgeTypes';
import { normalizeNoticeSoundSelection, resolveNoticeSoundSelection } from '../../../../notify';

type PerKind<T> = Partial<Record<NoticeSoundKind, T>>;

/** The sound choices of the notification tab that are not stored yet. */
export interface PendingSounds {
  selections: PerKind<string>;
  names: PerKind<string>;
  files: PerKind<File>;
  /** Kinds changed on this page, in the order they were first changed: the order of storing. */
  changed: NoticeSoundKind[];
}

export function pendingSoundsFrom(selections: PerKind<string>, names: PerKind<string>): PendingSounds {
  return { selections: { ...selections }, names: { ...names }, files: {}, changed: [] };
}

const markChanged = (changed: NoticeSoundKind[], kind: NoticeSoundKind) =>
  changed.includes(kind) ? changed : [...changed, kind];

/** A chosen option (or "恢复默认" with "default"); an option the kind does not know fails. */
export function chooseSelection(pending: PendingSounds, kind: NoticeSoundKind, selection: string): PendingSounds {
  const normalized = normalizeNoticeSoundSelection(kind, selection);
  if (!normalized) throw new Error('不支持的提示音选项');
  return {
    ...pending,
    selections: { ...pending.selections, [kind]: normalized },
    changed: markChanged(pending.changed, kind),
  };
}

/** A checked file becomes the kind's custom sound, kept until the save. */
export function pickCustomFile(pending: PendingSounds, kind: NoticeSoundKind, file: File): PendingSounds {
  return {
    selections: { ...pending.selections, [kind]: 'custom' },
    names: { ...pending.names, [kind]: file.name },
    files: { ...pending.files, [kind]: file },
    changed: markChanged(pending.changed, kind),
  };
}

export const shownSelection = (pending: PendingSounds, kind: NoticeSoundKind): string =>
  resolveNoticeSoundSelection(pending.selections[kind], pending.names[kind]);

export interface CustomOption {
  label: string;
  tooltip: string;
}

/** The select's custom entry: offered while there is a custom name or the custom sound is shown. */
export function customOption(pending: PendingSounds, kind: NoticeSoundKind): CustomOption | undefined {
  const name = pending.names[kind];
  if (name) return { label: `自定义：${name}`, tooltip: name };
  if (shownSelection(pending, kind) === 'custom') {
    return { label: '自定义音频（请重新上传）', tooltip: '请重新上传自定义音频' };
  }
  return undefined;
}

/** What the save stores for one changed kind: a picked file only while custom is still chosen. */
export function commitStep(pending: PendingSounds, kind: NoticeSoundKind): { file?: File; selection: string } {
  const selection = pending.selections[kind] ?? 'default';
  const file = selection === 'custom' ? pending.files[kind] : undefined;
  return file ? { file, selection } : { selection };
}
