import { baseKeymap } from '@tiptap/pm/commands';
import { history, redo, undo } from '@tiptap/pm/history';
import { keymap } from '@tiptap/pm/keymap';
import { Fragment, Slice, type Node as PmNode } from '@tiptap/pm/model';
import { EditorState, type Transaction } from '@tiptap/pm/state';
import { composerSchema } from './composerSchema';
import { assetNodeKind, type ComposerAsset, type DraftEntry, type DraftSnapshot } from './draftTypes';

export interface Draft {
  state: EditorState;
  revision: number;
}

const plugins = () => [
  history({ depth: 100 }),
  keymap({ 'Mod-z': undo, 'Mod-Shift-z': redo, 'Mod-y': redo }),
  keymap(baseKeymap),
];

function emptyState(): EditorState {
  return EditorState.create({ schema: composerSchema, plugins: plugins() });
}

/**
 * One editor document per conversation; every new draft and every document change takes the
 * next revision, so a snapshot can tell whether the draft was edited since it was taken.
 */
export class ComposerDraftStore {
  private readonly assets = new Map<string, ComposerAsset>();
  private readonly drafts = new Map<string, Draft>();
  private readonly sentSnapshots = new Set<string>();
  private version = 0;

  private fresh(conversationId: string): Draft {
    this.version += 1;
    const draft = { state: emptyState(), revision: this.version };
    this.drafts.set(conversationId, draft);
    return draft;
  }

  get(conversationId: string): Draft {
    return this.drafts.get(conversationId) ?? this.fresh(conversationId);
  }

  /** A draft kept from an earlier page, its entries in one paragraph. */
  restore(conversationId: string, entries: readonly DraftEntry[]): Draft {
    const paragraph = composerSchema.nodes.paragraph!.create(null, this.nodes(entries));
    const doc = composerSchema.nodes.doc!.create(null, paragraph);
    this.version += 1;
    const draft = {
      state: EditorState.create({ schema: composerSchema, doc, plugins: plugins() }),
      revision: this.version,
    };
    this.drafts.set(conversationId, draft);
    return draft;
  }

  /**
   * The named attachments of a restored draft once their files are back or known lost: one whose
   * asset has its file again shows it, the others leave the draft. Undo does not bring them back.
   */
  settleAssets(conversationId: string, ids: ReadonlySet<string>): void {
    const draft = this.drafts.get(conversationId);
    if (!draft) return;
    const found: { pos: number; node: PmNode }[] = [];
    draft.state.doc.descendants((node, pos) => {
      if (node.type.name === 'attachment' && ids.has(String(node.attrs.id))) found.push({ pos, node });
    });
    if (found.length === 0) return;
    const transaction = draft.state.tr.setMeta('addToHistory', false);
    for (const { pos, node } of found.reverse()) {
      const asset = this.assets.get(String(node.attrs.id));
      if (asset?.file) transaction.setNodeMarkup(pos, undefined, { ...node.attrs, src: asset.url ?? '' });
      else transaction.delete(pos, pos + node.nodeSize);
    }
    this.apply(conversationId, transaction);
  }

  apply(conversationId: string, transaction: Transaction): Draft {
    const current = this.get(conversationId);
    const state = current.state.apply(transaction);
    let revision = current.revision;
    if (transaction.docChanged) {
      this.version += 1;
      revision = this.version;
    }
    const draft = { state, revision };
    this.drafts.set(conversationId, draft);
    return draft;
  }

  asset(id: string): ComposerAsset | undefined {
    return this.assets.get(id);
  }

  snapshot(conversationId: string): DraftSnapshot {
    const draft = this.get(conversationId);
    return { conversationId, revision: draft.revision, entries: this.entriesOf(draft.state.doc) };
  }

  text(conversationId: string): string {
    return this.snapshot(conversationId)
      .entries.flatMap((entry) => (entry.kind === 'text' ? [entry.text] : []))
      .join('\n');
  }

  /** Editor nodes for entries; the assets of attachments become known to the store. */
  nodes(entries: readonly DraftEntry[]): PmNode[] {
    const schema = composerSchema;
    const nodes: PmNode[] = [];
    for (const entry of entries) {
      if (entry.kind === 'attachment') {
        const asset = entry.file;
        this.assets.set(asset.id, asset);
        nodes.push(
          schema.nodes.attachment!.create({
            id: asset.id,
            src: asset.url ?? '',
            kind: assetNodeKind(asset),
            name: asset.name,
          }),
        );
        continue;
      }
      const lines = entry.text.replace(/\r\n?/g, '\n').split('\n');
      lines.forEach((line, index) => {
        if (index > 0) nodes.push(schema.nodes.hardBreak!.create());
        if (line) nodes.push(schema.text(line));
      });
    }
    return nodes;
  }

  consume(snapshot: DraftSnapshot): boolean {
    if (this.get(snapshot.conversationId).revision !== snapshot.revision) return false;
    this.fresh(snapshot.conversationId);
    return true;
  }

  claim(snapshot: DraftSnapshot): boolean {
    const key = `${snapshot.conversationId}:${snapshot.revision}`;
    if (snapshot.entries.length === 0 || this.sentSnapshots.has(key)) return false;
    this.sentSnapshots.add(key);
    return true;
  }

  remove(conversationId: string): void {
    this.drafts.delete(conversationId);
  }

  dispose(): void {
    for (const asset of this.assets.values()) {
      if (asset.url?.startsWith('blob:')) URL.revokeObjectURL(asset.url);
    }
    this.assets.clear();
    this.drafts.clear();
    this.sentSnapshots.clear();
    this.version += 1;
  }

  /** The slice rebuilt from the store's own assets; none when it names an unknown one. */
  trustedSlice(slice: Slice): Slice | undefined {
    const rebuild = (fragment: Fragment): Fragment | undefined => {
      const children: PmNode[] = [];
      let trusted = true;
      fragment.forEach((node) => {
        if (!trusted) return;
        if (node.type.name === 'attachment') {
          const asset = this.assets.get(String(node.attrs.id));
          if (!asset) trusted = false;
          else children.push(...this.nodes([{ kind: 'attachment', file: asset }]));
          return;
        }
        const content = rebuild(node.content);
        if (!content) trusted = false;
        else children.push(node.copy(content));
      });
      return trusted ? Fragment.from(children) : undefined;
    };
    const content = rebuild(slice.content);
    return content ? new Slice(content, slice.openStart, slice.openEnd) : undefined;
  }

  private entriesOf(doc: PmNode): DraftEntry[] {
    const entries: DraftEntry[] = [];
    let pending = '';
    const flush = () => {
      const text = pending.trim();
      if (text) entries.push({ kind: 'text', text });
      pending = '';
    };
    doc.forEach((paragraph, _offset, index) => {
      if (index > 0) pending += '\n';
      paragraph.forEach((node) => {
        if (node.isText) pending += node.text ?? '';
        else if (node.type.name === 'hardBreak') pending += '\n';
        else if (node.type.name === 'attachment') {
          const asset = this.assets.get(String(node.attrs.id));
          if (!asset) return;
          flush();
          entries.push({ kind: 'attachment', file: asset });
        }
      });
    });
    flush();
    return entries;
  }
}
