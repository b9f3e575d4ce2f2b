import { beforeEach, describe, expect, it } from 'vitest';
import { fakeFileStore } from './testing/fakeFileStore';
import { createUnsentFiles } from './unsentFiles';
import { createUnsentWork } from './unsentWork';

const file = (name: string, bytes: number, type = 'image/png') => new File([new Uint8Array(bytes)], name, { type });

/** The device's file store, and keepers over it under a scope that can change. */
function device(limits: { maxFileBytes?: number; maxTotalBytes?: number } = {}) {
  const disk = fakeFileStore();
  let scope = 'm-1:a-1:x';
  const keeper = () => createUnsentFiles({ store: () => disk.store, scope: () => scope, ...limits });
  return { disk, keeper, rescope: (next: string) => (scope = next) };
}

const names = (kept: Map<string, Map<string, File>>) =>
  Object.fromEntries([...kept].map(([id, files]) => [id, [...files.keys()]]));

beforeEach(() => localStorage.clear());

describe('unsent files', () => {
  it('give a later page back the files of each part by conversation, as files with their name and type', async () => {
    const { keeper } = device();
    const before = keeper();
    expect(await before.keep('drafts', 'c-1', 'pending-1', file('报价.png', 3))).toBe(true);
    expect(await before.keep('sends', 'c-1', 'send-1', file('a.pdf', 2, 'application/pdf'))).toBe(true);

    const after = keeper();
    const drafts = await after.read('drafts');
    expect(names(drafts)).toEqual({ 'c-1': ['pending-1'] });
    const restored = drafts.get('c-1')!.get('pending-1')!;
    expect([restored.name, restored.type, restored.size]).toEqual(['报价.png', 'image/png', 3]);
    expect(names(await after.read('sends'))).toEqual({ 'c-1': ['send-1'] });
  });

  it('forget the files a conversation no longer holds, in its own part only', async () => {
    const { keeper } = device();
    const files = keeper();
    await files.keep('drafts', 'c-1', 'a', file('a.png', 1));
    await files.keep('drafts', 'c-1', 'b', file('b.png', 1));
    await files.keep('drafts', 'c-2', 'c', file('c.png', 1));
    await files.keep('sends', 'c-1', 'd', file('d.png', 1));
    await files.keepOnly('drafts', 'c-1', ['b']);
    expect(names(await files.read('drafts'))).toEqual({ 'c-1': ['b'], 'c-2': ['c'] });
    expect(names(await files.read('sends'))).toEqual({ 'c-1': ['d'] });
  });

  it('are forgotten when the unsent work is cleared, and never shown to another scope', async () => {
    const { disk, keeper, rescope } = device();
    await keeper().keep('drafts', 'c-1', 'a', file('a.png', 1));
    rescope('m-1:a-1:y');
    expect(names(await keeper().read('drafts'))).toEqual({});
    // What another scope left behind is removed once seen.
    expect(disk.records.size).toBe(0);

    // A keep of the ended sign-in that was still waiting stores nothing under the new one.
    const ended = keeper();
    rescope('m-1:a-1:x');
    const late = ended.keep('drafts', 'c-1', 'late', file('late.png', 1));
    rescope('m-1:a-1:y');
    expect(await late).toBe(false);

    await keeper().keep('drafts', 'c-1', 'b', file('b.png', 1));
    expect(disk.records.size).toBe(1);
    const work = createUnsentWork({ storage: () => localStorage, scope: () => 'm-1:a-1:y', files: keeper() });
    work.clear();
    await expect.poll(() => disk.records.size).toBe(0);
  });

  it('leave a file over the per-file cap or over the total budget in the page only', async () => {
    const { keeper } = device({ maxFileBytes: 10, maxTotalBytes: 16 });
    const files = keeper();
    expect(await files.keep('drafts', 'c-1', 'big', file('big.png', 11))).toBe(false);
    expect(await files.keep('drafts', 'c-1', 'a', file('a.png', 10))).toBe(true);
    expect(await files.keep('sends', 'c-2', 'b', file('b.png', 7))).toBe(false);
    // The same file kept again counts once.
    expect(await files.keep('drafts', 'c-1', 'a', file('a.png', 10))).toBe(true);
    expect(await files.keep('sends', 'c-2', 'c', file('c.png', 6))).toBe(true);
    expect(names(await files.read('drafts'))).toEqual({ 'c-1': ['a'] });
  });

  it('settle quietly when the store refuses, or when there is none or no sign-in', async () => {
    const { disk, keeper } = device();
    disk.fail();
    const files = keeper();
    expect(await files.keep('drafts', 'c-1', 'a', file('a.png', 1))).toBe(false);
    expect(names(await files.read('drafts'))).toEqual({});
    await expect(files.keepOnly('drafts', 'c-1', [])).resolves.toBeUndefined();
    await expect(files.clear()).resolves.toBeUndefined();

    const none = createUnsentFiles({ store: () => null, scope: () => 's' });
    expect(await none.keep('drafts', 'c-1', 'a', file('a.png', 1))).toBe(false);
    disk.fail(false);
    const signedOut = createUnsentFiles({ store: () => disk.store, scope: () => '' });
    expect(await signedOut.keep('drafts', 'c-1', 'a', file('a.png', 1))).toBe(false);
    expect(disk.records.size).toBe(0);
  });
});
