import { unsentWork, type UnsentWork } from '../../../core/session/unsentWork';
import type { QuotedMessage } from '../model/messageTypes';
import { isRecord } from '../model/recordFields';
import { ComposerDraftStore } from './draftStore';
import type { ComposerAsset, DraftEntry } from './draftTypes';

type DraftKeeper = Pick<UnsentWork, 'drafts' | 'keepDraft'>;

/** What the device keeps of a draft: its text and quick-reply media, and its quote. */
interface KeptDraft {
  entries: DraftEntry[];
  quote?: QuotedMessage;
}

/** Everything but a local file, whose bytes live in the page only. */
const keepable = (entry: DraftEntry) => entry.kind === 'text' || entry.file.source === 'quick-reply';

function readEntry(value: unknown): DraftEntry | undefined {
  if (!isRecord(value)) return undefined;
  if (value.kind === 'text' && typeof value.text === 'string') return { kind: 'text', text: value.text };
  const file = value.file;
  if (value.kind !== 'attachment' || !isRecord(file) || file.source !== 'quick-reply') return undefined;
  if (typeof file.id !== 'string' || typeof file.name !== 'string') return undefined;
  return { kind: 'attachment', file: file as unknown as ComposerAsset };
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
  /** The conversation's draft or quote changed: the device's copy follows. */
  save(conversationId: string): void;
}

export function createComposerMemory(scope: string, keeper: DraftKeeper): ComposerMemory {
  const drafts = new ComposerDraftStore();
  const quotes = new Map<string, QuotedMessage>();
  if (scope) {
    for (const [id, value] of Object.entries(keeper.drafts())) {
      const kept = readKeptDraft(value);
      if (kept?.entries.length) drafts.restore(id, kept.entries);
      if (kept?.quote) quotes.set(id, kept.quote);
    }
  }
  return {
    scope,
    drafts,
    quotes,
    save(id) {
      if (!scope || !id) return;
      const entries = drafts.snapshot(id).entries.filter(keepable);
      const quote = quotes.get(id);
      keeper.keepDraft(id, entries.length || quote ? { entries, quote } : undefined);
    },
  };
}

let pageMemory: ComposerMemory | undefined;

/**
 * The page's composer memory for the scope. It outlives the workbench page, so a visit to another
 * page keeps every draft with its files; another scope starts afresh (object URLs revoked). No
 * scope yet (the page is still mounting) gets a memory of its own that keeps nothing.
 */
export function composerMemoryFor(scope: string, keeper: DraftKeeper = unsentWork): ComposerMemory {
  if (!scope) return createComposerMemory('', keeper);
  if (pageMemory?.scope !== scope) {
    pageMemory?.drafts.dispose();
    pageMemory = createComposerMemory(scope, keeper);
  }
  return pageMemory;
}
