// @vitest-environment node
import { Fragment, Slice } from '@tiptap/pm/model';
import { describe, expect, it, vi } from 'vitest';
import { composerSchema } from './composerSchema';
import { ComposerDraftStore } from './draftStore';
import type { ComposerAsset, DraftEntry } from './draftTypes';

const image: ComposerAsset = {
  id: 'pending-1-a',
  source: 'local',
  kind: 'image',
  name: 'p.png',
  size: '1 KB',
  url: 'blob:p',
};
const attachment = (file: ComposerAsset): DraftEntry => ({ kind: 'attachment', file });
const text = (value: string): DraftEntry => ({ kind: 'text', text: value });

/** Puts paragraphs of entries into a conversation's draft as one document change. */
function write(store: ComposerDraftStore, conversationId: string, ...paragraphs: DraftEntry[][]) {
  const { state } = store.get(conversationId);
  const nodes = paragraphs.map((entries) => composerSchema.nodes.paragraph!.create(null, store.nodes(entries)));
  return store.apply(conversationId, state.tr.replaceWith(0, state.doc.content.size, nodes));
}

describe('ComposerDraftStore', () => {
  it.each<[string, DraftEntry[][], DraftEntry[], string]>([
    [
      'text around an image in two paragraphs',
      [[text('a'), attachment(image)], [text(' b ')]],
      [text('a'), attachment(image), text('b')],
      'a\nb',
    ],
    ['only an image', [[attachment(image)]], [attachment(image)], ''],
    ['blank lines', [[text('  ')], [], [text('\n')]], [], ''],
    ['line breaks inside a paragraph', [[text('x\r\ny\r\rz')]], [text('x\ny\n\nz')], 'x\ny\n\nz'],
  ])('entries of %s', (_name, paragraphs, entries, joined) => {
    const store = new ComposerDraftStore();
    write(store, 'c1', ...paragraphs);
    expect(store.snapshot('c1').entries).toEqual(entries);
    expect(store.text('c1')).toBe(joined);
  });

  it('skips an attachment whose asset the store never saw', () => {
    const store = new ComposerDraftStore();
    const { state } = store.get('c1');
    const stranger = composerSchema.nodes.attachment!.create({ id: 'pending-x', kind: 'image' });
    store.apply('c1', state.tr.insert(1, [composerSchema.text('hi '), stranger]));
    expect(store.snapshot('c1').entries).toEqual([text('hi')]);
  });

  it('revisions only grow; a snapshot is consumed only while the draft is unedited and claimed once', () => {
    const store = new ComposerDraftStore();
    const first = store.get('c1').revision;
    expect(store.get('c2').revision).toBeGreaterThan(first);
    const { state } = store.get('c1');
    expect(store.apply('c1', state.tr.setMeta('x', 1)).revision).toBe(first);
    write(store, 'c1', [text('hello')]);
    const shot = store.snapshot('c1');
    write(store, 'c1', [text('hello again')]);
    expect(store.consume(shot)).toBe(false);
    expect(store.text('c1')).toBe('hello again');
    expect([store.claim(shot), store.claim(shot)]).toEqual([true, false]);
    expect(store.claim({ conversationId: 'c1', revision: 99, entries: [] })).toBe(false);

    const current = store.snapshot('c1');
    expect(store.consume(current)).toBe(true);
    expect(store.text('c1')).toBe('');
    expect(store.get('c1').revision).toBeGreaterThan(current.revision);
  });

  it('trusts a slice only when it names known assets, rebuilt from them', () => {
    const store = new ComposerDraftStore();
    write(store, 'c1', [attachment(image)]);
    const pasted = (id: string) =>
      new Slice(
        Fragment.from(composerSchema.nodes.attachment!.create({ id, src: 'https://evil.test/x.png', kind: 'image' })),
        0,
        0,
      );
    expect(store.trustedSlice(pasted(image.id))?.content.firstChild?.attrs).toMatchObject({
      src: 'blob:p',
      name: 'p.png',
    });
    expect(store.trustedSlice(pasted('pending-unknown'))).toBeUndefined();
  });

  it('dispose revokes the object URLs of its assets and forgets everything', () => {
    const revoke = vi.fn();
    vi.stubGlobal('URL', Object.assign(class extends URL {}, { revokeObjectURL: revoke }));
    const store = new ComposerDraftStore();
    write(store, 'c1', [
      attachment(image),
      attachment({ ...image, id: 'q', source: 'quick-reply', url: 'https://cdn.test/q.png' }),
    ]);
    store.dispose();
    expect(revoke.mock.calls).toEqual([['blob:p']]);
    expect(store.asset(image.id)).toBeUndefined();
    expect(store.snapshot('c1').entries).toEqual([]);
    vi.unstubAllGlobals();
  });
});
