import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UNSENT_WORK_KEY, createUnsentWork, unsentWork } from './unsentWork';
import { agentProfile, disposeStores, sessionHarness, storeSession } from './testing/sessionFakes';

beforeEach(() => {
  vi.stubEnv('VITE_ONDARO_API_BASE_URL', 'https://api.example.cn');
  localStorage.clear();
});

afterEach(() => {
  disposeStores();
  vi.unstubAllEnvs();
});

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

  const storageEvent = (key: string | null) => window.dispatchEvent(new StorageEvent('storage', { key }));
  it.each([
    ['a sign-out', (session: ReturnType<typeof sessionHarness>) => session.state().logout()],
    [
      'another agent signing in elsewhere',
      () => {
        storeSession('tok-2', { id: 'a-2', sessionId: 's-9' });
        storageEvent('agent-profile');
      },
    ],
  ])('is forgotten at %s', (_case, end) => {
    storeSession('tok-1');
    const session = sessionHarness();
    unsentWork.keepDraft('c-1', { entries: [{ kind: 'text', text: '稍等' }] });
    expect(Object.keys(unsentWork.drafts())).toEqual(['c-1']);
    // A profile change of the same sign-in keeps it.
    session.state().updateProfile({ name: agentProfile().name + '二' });
    expect(Object.keys(unsentWork.drafts())).toEqual(['c-1']);
    end(session);
    expect(localStorage.getItem(UNSENT_WORK_KEY)).toBeNull();
  });
});
