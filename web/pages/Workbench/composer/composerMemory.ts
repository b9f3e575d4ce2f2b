import { unsentFiles, type UnsentFiles } from '../../../core/session/unsentFiles';
import { unsentWork, type UnsentWork } from '../../../core/session/unsentWork';
import type { QuotedMessage } from '../model/messageTypes';
import { isRecord } from '../../../core/records/readers';
import { ComposerDraftStore } from './draftStore';
import type { ComposerAsset, DraftEntry } from './draftTypes';

type DraftKeeper = Pick<UnsentWork, 'drafts' | 'keepDraft'>;
type DraftFiles = Pick<UnsentFiles, 'keep' | 'read' | 'keepOnly'>;

/** What the device keeps of a draft: its entries (a local file by name, its bytes apart), and its quote. */
interface KeptDraft {
  entries: DraftEntry[];
  quote?: QuotedMessage;
}

const isLocal = (entry: DraftEntry): entry is { kind: 'attachment'; file: ComposerAsset } =>
  entry.kind === 'attachment' && entry.file.source === 'local';

/** The entry as plain JSON: a local file without its bytes and its page-only address. */
function keptEntry(entry: DraftEntry): DraftEntry {
  if (!isLocal(entry)) return entry;
  const { id, source, kind, name, size } = entry.file;
  return { kind: 'attachment', file: { id, source, kind, name, size } };
}

function readEntry(value: unknown): DraftEntry | undefined {
  if (!isRecord(value)) return undefined;
  if (value.kind === 'text' && typeof value.text === 'string') return { kind: 'text', text: value.text };
  const file = value.file;
  if (value.kind !== 'attachment' || !isRecord(file)) return undefined;
  if (typeof file.id !== 'string' || typeof file.name !== 'string') return undefined;
  if (file.source === 'quick-reply') return { kind: 'attachment', file: file as unknown as ComposerAsset };
  if (file.source !== 'local' || typeof file.kind !== 'string' || typeof file.size !== 'string') return undefined;
  // Its file comes back from the device's file store, or the entry goes.
  const asset = { id: file.id, source: 'local', kind: file.kind, name: file.name, size: file.size };
  return { kind: 'attachment', file: asset as ComposerAsset };
}

function readKeptDraft(value: unknown): KeptDraft | undefined {
  if (!isRecord(value) || !Array.isArray(value.entries)) return undefined;
  const entries = value.entries.flatMap((entry) => readEntry(entry) ?? []);
  const quote = isRecord(value.quote) && typeof value.quote.id === 'string' ? value.quote : undefined;
  return { entries, quote: quote as QuotedMessage | undefined };
}

/** The composer's drafts and quotes of one signed-in scope, with their copy on the device. */
export interface ComposerMemory {
  readonly scope: string;
  readonly drafts: ComposerDraftStore;
  readonly quotes: Map<string, QuotedMessage>;
  /** Settles once the restored drafts have their local files back (or have lost those the device did not keep). */
  readonly restored: Promise<void>;
  /** The conversation's draft or quote changed: the device's copy follows. */
  save(conversationId: string): void;
  /** Another scope took over: the object URLs go, and nothing more is kept. */
  dispose(): void;
}

export function createComposerMemory(scope: string, keeper: DraftKeeper, files: DraftFiles): ComposerMemory {
  const drafts = new ComposerDraftStore();
  const quotes = new Map<string, QuotedMessage>();
  // The local files of each draft that the device holds or was asked to hold, by asset id.
  const keptFiles = new Map<string, Set<string>>();
  let disposed = false;
  if (scope) {
    for (const [id, value] of Object.entries(keeper.drafts())) {
      const kept = readKeptDraft(value);
      if (kept?.entries.length) drafts.restore(id, kept.entries);
      if (kept?.quote) quotes.set(id, kept.quote);
      const local = kept?.entries.filter(isLocal).map((entry) => entry.file.id) ?? [];
      if (local.length) keptFiles.set(id, new Set(local));
    }
  }

  function save(id: string): void {
    if (!scope || !id || disposed) return;
    const entries = drafts.snapshot(id).entries;
    const quote = quotes.get(id);
    keeper.keepDraft(id, entries.length || quote ? { entries: entries.map(keptEntry), quote } : undefined);
    const local = entries.filter(isLocal).map((entry) => entry.file);
    const before = keptFiles.get(id) ?? new Set<string>();
    const now = new Set(local.map((asset) => asset.id));
    // The keeper settles quietly: a file it cannot hold stays in the page only.
    for (const asset of local)
      if (!before.has(asset.id) && asset.file) void files.keep('drafts', id, asset.id, asset.file);
    if ([...before].some((assetId) => !now.has(assetId))) void files.keepOnly('drafts', id, [...now]);
    if (now.size) keptFiles.set(id, now);
    else keptFiles.delete(id);
  }

  async function restoreFiles(): Promise<void> {
    const waiting = new Map(keptFiles);
    if (waiting.size === 0) return;
    const found = await files.read('drafts');
    if (disposed) return;
    for (const [id, assetIds] of waiting) {
      for (const assetId of assetIds) {
        const asset = drafts.asset(assetId);
        const file = found.get(id)?.get(assetId);
        if (!asset || !file || asset.file) continue;
        asset.file = file;
        if (asset.kind !== 'file') asset.url = URL.createObjectURL(file);
      }
      drafts.settleAssets(id, assetIds);
      save(id);
    }
  }

  return {
    scope,
    drafts,
    quotes,
    // A restore that breaks half way keeps what it got: sends never wait on it for ever.
    restored: restoreFiles().catch(() => undefined),
    save,
    dispose() {
      disposed = true;
      drafts.dispose();
    },
  };
}

let pageMemory: ComposerMemory | undefined;

/**
 * The page's composer memory for the scope. It outlives the workbench page, so a visit to another
 * page keeps every draft with its files; another scope starts afresh (object URLs revoked). No
 * scope yet (the page is still mounting) gets a memory of its own that keeps nothing.
 */
export function composerMemoryFor(
  scope: string,
  keeper: DraftKeeper = unsentWork,
  files: DraftFiles = unsentFiles,
): ComposerMemory {
  if (!scope) return createComposerMemory('', keeper, files);
  if (pageMemory?.scope !== scope) {
    pageMemory?.dispose();
    pageMemory = createComposerMemory(scope, keeper, files);
  }
  return pageMemory;
}
