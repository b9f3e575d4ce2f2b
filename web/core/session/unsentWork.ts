// What the agent wrote and has not got to the server yet: the composer's drafts and the sends that
// failed or stayed unconfirmed, kept on the device for one sign-in so that leaving the page, a
// reload or a restart loses none of it. The session forgets it all when the sign-in ends.
import { getAuthToken, pageStorage, readAgentProfile } from './localSession';
import { sessionScope } from './sessionCore';
import { unsentFiles, type UnsentFiles } from './unsentFiles';

export const UNSENT_WORK_KEY = 'ondaro:unsent-work';

/** Plain JSON values; the workbench reads them back through its own checks. */
type Kept = Record<string, unknown>;

interface StoredWork {
  scope: string;
  drafts: Kept;
  sends: Kept;
}

export interface UnsentWorkDeps {
  storage: () => Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> | null;
  /** The signed-in scope; "" while signed out. */
  scope: () => string;
  /** The files of the same work, which go with it. */
  files?: Pick<UnsentFiles, 'clear'>;
}

export interface UnsentWork {
  /** Every kept draft of the signed-in scope, by conversation id. */
  drafts(): Kept;
  keepDraft(conversationId: string, draft: unknown): void;
  /** Every kept send list of the signed-in scope, by conversation id. */
  sends(): Kept;
  keepSends(conversationId: string, sends: unknown): void;
  /** The sign-in ended or changed: everything goes. */
  clear(): void;
}

const isObject = (value: unknown): value is Kept =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

export function createUnsentWork(deps: UnsentWorkDeps): UnsentWork {
  /** The stored record when it belongs to the signed-in scope; another scope's is dropped. */
  function read(): StoredWork | undefined {
    const scope = deps.scope();
    let parsed: unknown;
    try {
      const raw = deps.storage()?.getItem(UNSENT_WORK_KEY);
      parsed = raw ? JSON.parse(raw) : undefined;
    } catch {
      parsed = undefined;
    }
    if (isObject(parsed) && scope && parsed.scope === scope) {
      return {
        scope,
        drafts: isObject(parsed.drafts) ? parsed.drafts : {},
        sends: isObject(parsed.sends) ? parsed.sends : {},
      };
    }
    if (parsed !== undefined) clear();
    return undefined;
  }

  function write(change: (work: StoredWork) => void): void {
    const scope = deps.scope();
    if (!scope) return;
    const work = read() ?? { scope, drafts: {}, sends: {} };
    change(work);
    try {
      if (Object.keys(work.drafts).length === 0 && Object.keys(work.sends).length === 0) {
        deps.storage()?.removeItem(UNSENT_WORK_KEY);
      } else {
        deps.storage()?.setItem(UNSENT_WORK_KEY, JSON.stringify(work));
      }
    } catch {
      // A full or refused storage keeps the work in the page only.
    }
  }

  const keep = (part: 'drafts' | 'sends') => (conversationId: string, value: unknown) => {
    if (!conversationId) return;
    write((work) => {
      if (value === undefined) delete work[part][conversationId];
      else work[part][conversationId] = value;
    });
  };

  function clear(): void {
    // The file keeper swallows its own failures.
    void deps.files?.clear();
    try {
      deps.storage()?.removeItem(UNSENT_WORK_KEY);
    } catch {
      // Nothing stored to forget.
    }
  }

  return {
    drafts: () => read()?.drafts ?? {},
    keepDraft: keep('drafts'),
    sends: () => read()?.sends ?? {},
    keepSends: keep('sends'),
    clear,
  };
}

/** The page's one keeper, on the page's storage under the stored sign-in. */
export const unsentWork: UnsentWork = createUnsentWork({
  storage: pageStorage,
  scope: () => sessionScope(readAgentProfile(), getAuthToken()),
  files: unsentFiles,
});
