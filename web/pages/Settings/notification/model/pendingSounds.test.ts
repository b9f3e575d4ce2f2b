// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { notifyAnswerMatches } from './notifyAnswer';
import {
  chooseSelection,
  commitStep,
  customOption,
  pendingSoundsFrom,
  pickCustomFile,
  shownSelection,
} from './pendingSounds';

const wav = new File([new Uint8Array(44)], 'ding.wav', { type: 'audio/wav' });

describe('pending notice sounds', () => {
  it.each([
    ['nothing stored', {}, {}, 'default', undefined],
    ['auto with a stored custom name', { queue: 'auto' }, { queue: 'bell.mp3' }, 'custom', '自定义：bell.mp3'],
    ['custom without a stored name', { queue: 'custom' }, {}, 'custom', '自定义音频（请重新上传）'],
    [
      'a preset beside a stored custom name',
      { queue: 'queue-chime' },
      { queue: 'a.wav' },
      'queue-chime',
      '自定义：a.wav',
    ],
  ])('%s: shows %s and offers %s', (_name, selections, names, shown, customLabel) => {
    const pending = pendingSoundsFrom(selections, names);
    expect(shownSelection(pending, 'queue')).toBe(shown);
    expect(customOption(pending, 'queue')?.label).toBe(customLabel);
  });

  it('a picked file is shown at once, stored only with custom still chosen, and changes keep their order', () => {
    let pending = pendingSoundsFrom({ message: 'auto' }, {});
    pending = pickCustomFile(pending, 'queue', wav);
    pending = chooseSelection(pending, 'message', 'soft-ping');
    pending = chooseSelection(pending, 'queue', 'default');
    expect(pending.changed).toEqual(['queue', 'message']);
    expect(customOption(pending, 'queue')?.label).toBe('自定义：ding.wav');
    expect(commitStep(pending, 'queue')).toEqual({ selection: 'default' });
    expect(commitStep(pickCustomFile(pending, 'queue', wav), 'queue')).toEqual({ file: wav, selection: 'custom' });
    expect(commitStep(pending, 'newVisitor')).toEqual({ selection: 'default' });
  });

  it('normalises legacy ids and refuses an option the kind does not know', () => {
    const pending = pendingSoundsFrom({}, {});
    expect(chooseSelection(pending, 'newVisitor', 'visitor-male').selections.newVisitor).toBe('default');
    expect(() => chooseSelection(pending, 'newVisitor', 'queue-chime')).toThrow('不支持的提示音选项');
  });
});

describe('the notify answer', () => {
  const sent = { desktop: true, queueAlert: false, newVisitorSound: true, messageSound: false, queueSound: true };
  it.each([
    ['the same switches', { ...sent, mobilePushWithDesktop: true }, true],
    ['another flag', { ...sent, queueAlert: true }, false],
    ['a missing field', { desktop: true, queueAlert: false }, false],
    ['no data', undefined, false],
  ])('%s: %s', (_name, data, matches) => expect(notifyAnswerMatches(sent, data)).toBe(matches));
});
