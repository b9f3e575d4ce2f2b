import { beforeEach, describe, expect, it } from 'vitest';
import { UNSENT_WORK_KEY, createUnsentWork } from './unsentWork';

beforeEach(() => localStorage.clear());

describe('unsent work', () => {
  it('keeps drafts and sends per conversation for one scope, and drops what another scope left', () => {
    let scope = 'm-1:a-1:x';
    const work = createUnsentWork({ storage: () => localStorage, scope: () => scope });
    work.keepDraft('c-1', { entries: [{ kind: 'text', text: '稍等' }] });
    work.keepSends('c-2', [{ clientMessageId: 'send-1' }]);
    expect(work.drafts()).toEqual({ 'c-1': { entries: [{ kind: 'text', text: '稍等' }] } });
    expect(work.sends()).toEqual({ 'c-2': [{ clientMessageId: 'send-1' }] });
    work.keepDraft('c-1', undefined);
    expect(work.drafts()).toEqual({});
    scope = 'm-1:a-1:y';
    expect(work.sends()).toEqual({});
    expect(localStorage.getItem(UNSENT_WORK_KEY)).toBeNull();
  });

  it('keeps nothing while signed out and reads a broken record as empty', () => {
    const work = createUnsentWork({ storage: () => localStorage, scope: () => '' });
    work.keepDraft('c-1', { entries: [] });
    expect(localStorage.getItem(UNSENT_WORK_KEY)).toBeNull();
    localStorage.setItem(UNSENT_WORK_KEY, '{broken');
    expect(createUnsentWork({ storage: () => localStorage, scope: () => 's' }).drafts()).toEqual({});
  });
});
