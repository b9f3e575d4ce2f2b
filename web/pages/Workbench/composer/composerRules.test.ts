// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ComposerEmojis } from './composerEmojis';
import { clampComposerHeight, composerMinimum, startHeight } from './composerHeight';
import { composerKeyDecision, type KeyFacts } from './composerKeys';

const press = (facts: Partial<KeyFacts>): KeyFacts => ({
  key: 'Enter',
  shiftKey: false,
  ctrlKey: false,
  altKey: false,
  metaKey: false,
  repeat: false,
  isComposing: false,
  keyCode: 13,
  disabled: false,
  composing: false,
  imageBeside: { before: false, after: false },
  ...facts,
});

describe('composer keys', () => {
  it.each<[string, Partial<KeyFacts>, string]>([
    ['Enter sends', {}, 'send'],
    ['a held Enter sends once', { repeat: true }, 'ignore-repeat'],
    ['Enter while the input method shows candidates', { isComposing: true }, 'editor'],
    ['Enter with key code 229', { keyCode: 229 }, 'editor'],
    ['Enter during the editor composition', { composing: true }, 'editor'],
    ['Shift+Enter breaks the line', { shiftKey: true }, 'hard-break'],
    ['any key while disabled', { key: 'a', disabled: true }, 'swallow'],
    [
      'Backspace after an image',
      { key: 'Backspace', imageBeside: { before: true, after: false } },
      'delete-attachment',
    ],
    ['Delete before an image', { key: 'Delete', imageBeside: { before: false, after: true } }, 'delete-attachment'],
    ['Backspace before an image', { key: 'Backspace', imageBeside: { before: false, after: true } }, 'editor'],
    [
      'Ctrl+Backspace after an image',
      { key: 'Backspace', ctrlKey: true, imageBeside: { before: true, after: false } },
      'editor',
    ],
  ])('%s', (_name, facts, decision) => {
    expect(composerKeyDecision(press(facts))).toBe(decision);
  });
});

describe('composer height', () => {
  it.each<[string, string | null, boolean, boolean, number, number]>([
    ['a stored 600 in a 700 px parent', '600', false, false, 700, 480],
    ['a stored 600 in a 300 px parent', '600', false, false, 300, 168],
    ['nothing stored', null, false, false, 900, 230],
    ['a quote and an attachment raise the minimum', '100', true, true, 900, 296],
    ['a broken stored value', 'abc', false, false, 900, 230],
  ])('%s', (_name, stored, attachment, quote, parent, height) => {
    expect(clampComposerHeight(startHeight(stored), composerMinimum(attachment, quote), parent)).toBe(height);
  });

  it('offers 168 emoji', () => {
    expect(ComposerEmojis).toHaveLength(168);
    expect(ComposerEmojis[39]).toBe('\u2639\ufe0f');
  });
});
