import { describe, expect, it } from 'vitest';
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

/** The device's storage, shared by every memory made over it (a reload makes a new one). */
function device(scope = 'm-1:a-1:x') {
  const items = new Map<string, string>();
  const storage = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
  };
  let current = scope;
  return {
    work: createUnsentWork({ storage: () => storage, scope: () => current }),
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
  it('brings a draft with its quote and quick-reply media back after a reload, without the local file', () => {
    const { work } = device();
    const before = createComposerMemory('m-1:a-1:x', work);
    type(before, 'c-1', { kind: 'text', text: '您好\n稍等' }, { kind: 'attachment', file: localImage });
    before.quotes.set('c-1', quote);
    before.save('c-1');
    type(before, 'c-2', { kind: 'attachment', file: quickImage });

    const after = createComposerMemory('m-1:a-1:x', work);
    expect(after.drafts.snapshot('c-1').entries).toEqual([{ kind: 'text', text: '您好\n稍等' }]);
    expect(after.quotes.get('c-1')).toEqual(quote);
    expect(after.drafts.snapshot('c-2').entries).toEqual([{ kind: 'attachment', file: quickImage }]);
  });

  it('forgets a draft once it is emptied, and every draft of another scope', () => {
    const { work, rescope } = device();
    const memory = createComposerMemory('m-1:a-1:x', work);
    type(memory, 'c-1', { kind: 'text', text: 'a' });
    type(memory, 'c-2', { kind: 'text', text: 'b' });
    memory.drafts.consume(memory.drafts.snapshot('c-1'));
    memory.save('c-1');
    expect(Object.keys(work.drafts())).toEqual(['c-2']);
    rescope('m-1:a-1:y');
    expect(createComposerMemory('m-1:a-1:y', work).drafts.snapshot('c-2').entries).toEqual([]);
  });

  it('keeps the page memory, files and all, across visits to other pages until the scope changes', () => {
    const { work } = device();
    const first = composerMemoryFor('m-1:a-1:x', work);
    type(first, 'c-1', { kind: 'attachment', file: localImage });
    // The page mounts again: first without a scope, then with the same one.
    composerMemoryFor('', work);
    expect(composerMemoryFor('m-1:a-1:x', work)).toBe(first);
    expect(first.drafts.snapshot('c-1').entries).toHaveLength(1);
    expect(composerMemoryFor('m-1:a-1:y', work)).not.toBe(first);
  });
});
