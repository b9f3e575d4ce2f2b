/** What the editor does with a key press. */
export type KeyDecision = 'swallow' | 'delete-attachment' | 'editor' | 'hard-break' | 'send' | 'ignore-repeat';

export interface KeyFacts {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  repeat: boolean;
  isComposing: boolean;
  keyCode: number;
  disabled: boolean;
  /** The editor's own composition flag. */
  composing: boolean;
  /** An empty cursor directly after (Backspace) or before (Delete) an image attachment. */
  imageBeside: { before: boolean; after: boolean };
}

const IME_KEY_CODE = 229;

export function composerKeyDecision(facts: KeyFacts): KeyDecision {
  if (facts.disabled) return 'swallow';
  const composing = facts.composing || facts.isComposing || facts.keyCode === IME_KEY_CODE;
  const modified = facts.shiftKey || facts.ctrlKey || facts.altKey || facts.metaKey;
  if (!composing && !modified) {
    if (facts.key === 'Backspace' && facts.imageBeside.before) return 'delete-attachment';
    if (facts.key === 'Delete' && facts.imageBeside.after) return 'delete-attachment';
  }
  if (facts.key !== 'Enter' || composing) return 'editor';
  if (facts.shiftKey) return 'hard-break';
  if (modified) return 'editor';
  return facts.repeat ? 'ignore-repeat' : 'send';
}
