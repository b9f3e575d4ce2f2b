import type { ReplyPolicy } from '../replyGates/replyGate';
import { checkAttachment, localAsset } from './attachmentRules';
import type { DraftEntry, LocalAssetKind } from './draftTypes';

export interface ComposerTarget {
  /** The selected conversation as the page holds it, and the displayed one. */
  selectedId(): string | undefined;
  displayedId(): string | undefined;
  /** The reply gate's refusal, or none when replying is allowed. */
  replyRefusal(): string | undefined;
  policy(): ReplyPolicy;
  insertEntries(entries: DraftEntry[], conversationId: string): boolean;
  warn(message: string): void;
  error(message: string): void;
}

/** Puts a picked, pasted, dropped or recorded file into the displayed draft. */
export function attachFileToComposer(
  target: ComposerTarget,
  kind: LocalAssetKind,
  file: File,
  conversationId?: string,
): boolean {
  const selected = target.selectedId();
  // A picker that returns after the agent switched conversations names the old one.
  if (conversationId && (conversationId !== selected || conversationId !== target.displayedId())) return false;
  if (!selected) {
    target.warn('请先选择一个会话');
    return false;
  }
  const refusal = target.replyRefusal();
  if (refusal) {
    target.warn(refusal);
    return false;
  }
  const check = checkAttachment(kind, file, target.policy());
  if (!check.ok) {
    (check.level === 'warning' ? target.warn : target.error)(check.message);
    return false;
  }
  const asset = localAsset(check.kind, file);
  const inserted = target.insertEntries([{ kind: 'attachment', file: asset }], selected);
  if (!inserted && asset.url) URL.revokeObjectURL(asset.url);
  return inserted;
}
