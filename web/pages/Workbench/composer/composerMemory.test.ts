// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { fakeFileStore } from '../../../core/session/testing/fakeFileStore';
import { createUnsentFiles } from '../../../core/session/unsentFiles';
import { createUnsentWork } from '../../../core/session/unsentWork';
import type { QuotedMessage } from '../model/messageTypes';
import { composerSchema } from './composerSchema';
import { composerMemoryFor, createComposerMemory, type ComposerMemory } from './composerMemory';
import type { ComposerAsset, DraftEntry } from './draftTypes';

const localImage: ComposerAsset = { id: 'pending-1-a', source: 'local', kind: 'image', name: 'p.png', size: '1 KB' };
const quickImage: ComposerAsset = {
  id: 'pending-quick-1-b',
  source: 'quick-reply',
  kind: 'rich-text',
  name: '价目表',
  size: '快捷图片',
  url: 'https://cdn.example.cn/p.png',
  contentHtml: '<img src="https://cdn.example.cn/p.png">',
  parts: [{ kind: 'image', contentHtml: '', url: 'https://cdn.example.cn/p.png' }],
};
const quote: QuotedMessage = { id: 'm-7', from: 'visitor', type: 'text', summary: '多少钱' };

/** The device's storage and file store, shared by every memory made over them (a reload makes a new one). */
function device(scope = 'm-1:a-1:x') {
  const items = new Map<string, string>();
  const storage = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  };
  let current = scope;
  const disk = fakeFileStore();
  const files = createUnsentFiles({ store: () => disk.store, scope: () => current });
  const work = createUnsentWork({ storage: () => storage, scope: () => current, files });
  return {
    work,
    files,
    disk,
    memory: () => createComposerMemory(current, work, files),
    rescope: (next: string) => (current = next),
  };
}

function type(memory: ComposerMemory, id: string, ...entries: DraftEntry[]) {
  const { state } = memory.drafts.get(id);
  const paragraph = composerSchema.nodes.paragraph!.create(null, memory.drafts.nodes(entries));
  memory.drafts.apply(id, state.tr.replaceWith(0, state.doc.content.size, paragraph));
  memory.save(id);
}

describe('composer memory', () => {
  it('brings a draft with its quote and quick-reply media back after a reload, without a file the device lacks', async () => {
    const { memory } = device();
    const before = memory();
    type(before, 'c-1', { kind: 'text', text: '您好\n稍等' }, { kind: 'attachment', file: localImage });
    before.quotes.set('c-1', quote);
    before.save('c-1');
    type(before, 'c-2', { kind: 'attachment', file: quickImage });

    const after = memory();
    await after.restored;
    expect(after.drafts.snapshot('c-1').entries).toEqual([{ kind: 'text', text: '您好\n稍等' }]);
    expect(after.quotes.get('c-1')).toEqual(quote);
    expect(after.drafts.snapshot('c-2').entries).toEqual([{ kind: 'attachment', file: quickImage }]);
  });

  it('forgets a draft once it is emptied, and every draft of another scope', () => {
    const { work, rescope, memory: made } = device();
    const memory = made();
    type(memory, 'c-1', { kind: 'text', text: 'a' });
    type(memory, 'c-2', { kind: 'text', text: 'b' });
    memory.drafts.consume(memory.drafts.snapshot('c-1'));
    memory.save('c-1');
    expect(Object.keys(work.drafts())).toEqual(['c-2']);
    rescope('m-1:a-1:y');
    expect(made().drafts.snapshot('c-2').entries).toEqual([]);
  });

  it('keeps the page memory, files and all, across visits to other pages until the scope changes', () => {
    const { work, files } = device();
    const first = composerMemoryFor('m-1:a-1:x', work, files);
    type(first, 'c-1', { kind: 'attachment', file: localImage });
    // The page mounts again: first without a scope, then with the same one.
    composerMemoryFor('', work, files);
    expect(composerMemoryFor('m-1:a-1:x', work, files)).toBe(first);
    expect(first.drafts.snapshot('c-1').entries).toHaveLength(1);
    expect(composerMemoryFor('m-1:a-1:y', work, files)).not.toBe(first);
  });

  it('brings a picked picture back with its bytes and a new preview after a reload, and forgets them once sent or removed', async () => {
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:restored', revokeObjectURL: vi.fn() }));
    const { memory, disk } = device();
    const picture = new File([new Uint8Array(4)], '报价.png', { type: 'image/png' });
    const pdf = new File([new Uint8Array(2)], '合同.pdf', { type: 'application/pdf' });
    const before = memory();
    type(
      before,
      'c-1',
      { kind: 'text', text: '见图' },
      { kind: 'attachment', file: { ...localImage, file: picture, url: 'blob:page' } },
    );
    type(before, 'c-2', { kind: 'attachment', file: { ...localImage, id: 'pending-2', kind: 'file', file: pdf } });
    await expect.poll(() => disk.records.size).toBe(2);

    const after = memory();
    await after.restored;
    const [text, attachment] = after.drafts.snapshot('c-1').entries;
    expect(text).toEqual({ kind: 'text', text: '见图' });
    expect(attachment?.kind === 'attachment' && attachment.file).toMatchObject({
      id: 'pending-1-a',
      name: 'p.png',
      url: 'blob:restored',
    });
    const restored = attachment?.kind === 'attachment' ? attachment.file.file : undefined;
    expect([restored?.name, restored?.size]).toEqual(['报价.png', 4]);
    let src = '';
    after.drafts.get('c-1').state.doc.descendants((node) => {
      if (node.type.name === 'attachment') src = String(node.attrs.src);
    });
    expect(src).toBe('blob:restored');

    // The draft is sent, and the other's file is taken out of it.
    after.drafts.consume(after.drafts.snapshot('c-1'));
    after.save('c-1');
    type(after, 'c-2', { kind: 'text', text: '合同稍后发' });
    await expect.poll(() => disk.records.size).toBe(0);
    vi.unstubAllGlobals();
  });

  it('keeps a draft with a file in the page only when the device refuses the file', async () => {
    const { memory, disk, files } = device();
    disk.fail();
    const picture = new File([new Uint8Array(4)], 'p.png', { type: 'image/png' });
    const before = memory();
    type(before, 'c-1', { kind: 'text', text: '见图' }, { kind: 'attachment', file: { ...localImage, file: picture } });
    expect(before.drafts.snapshot('c-1').entries).toHaveLength(2);
    // The keeper runs one call at a time: once this read is answered, the refused keep is over.
    await files.read('drafts');
    disk.fail(false);
    const after = memory();
    await after.restored;
    expect(after.drafts.snapshot('c-1').entries).toEqual([{ kind: 'text', text: '见图' }]);
  });
});
