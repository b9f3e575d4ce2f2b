// The bytes of the files the agent picked or pasted and has not got to the server yet, kept on the
// device in IndexedDB beside the rest of the unsent work, so a reload or a restart can put them back.
// Anything the device refuses or cannot hold stays in the page only.
import { getAuthToken, readAgentProfile } from './localSession';
import { sessionScope } from './sessionCore';

/** The drafts' files by asset id, the sends' files by client message id. */
export type UnsentFilePart = 'drafts' | 'sends';

/** One kept file as the store holds it. */
export interface KeptFileRecord {
  key: string;
  scope: string;
  part: UnsentFilePart;
  conversationId: string;
  id: string;
  file: Blob;
  name: string;
}

/** Where the records live; every operation may reject. */
export interface KeptFileStore {
  all(): Promise<KeptFileRecord[]>;
  put(record: KeptFileRecord): Promise<void>;
  remove(keys: readonly string[]): Promise<void>;
  clear(): Promise<void>;
}

/** The largest attachment the composer accepts as a channel's media; a larger file stays in the page. */
export const MAX_KEPT_FILE_BYTES = 10 * 1024 * 1024;
/** What the device gives every kept file of one sign-in together. */
export const MAX_KEPT_TOTAL_BYTES = 50 * 1024 * 1024;

export interface UnsentFilesDeps {
  /** None where the page has no IndexedDB. */
  store: () => KeptFileStore | null;
  /** The signed-in scope; "" while signed out. */
  scope: () => string;
  maxFileBytes?: number;
  maxTotalBytes?: number;
}

export interface UnsentFiles {
  /** Keeps the file's bytes; false when it stays in the page only (too large, over budget, refused). */
  keep(part: UnsentFilePart, conversationId: string, id: string, file: File): Promise<boolean>;
  /** The kept files of the signed-in scope, by conversation id and then file id. */
  read(part: UnsentFilePart): Promise<Map<string, Map<string, File>>>;
  /** Forgets the conversation's kept files but those named. */
  keepOnly(part: UnsentFilePart, conversationId: string, ids: readonly string[]): Promise<void>;
  /** The sign-in ended or changed: every file goes. */
  clear(): Promise<void>;
}

const recordKey = (scope: string, part: UnsentFilePart, conversationId: string, id: string) =>
  JSON.stringify([scope, part, conversationId, id]);

/** The stored bytes as a file again, whether the store handed back a File or a plain Blob. */
const asFile = (record: KeptFileRecord): File =>
  record.file instanceof File && record.file.name === record.name
    ? record.file
    : new File([record.file], record.name, { type: record.file.type });

export function createUnsentFiles(deps: UnsentFilesDeps): UnsentFiles {
  const maxFile = deps.maxFileBytes ?? MAX_KEPT_FILE_BYTES;
  const maxTotal = deps.maxTotalBytes ?? MAX_KEPT_TOTAL_BYTES;
  // One operation at a time, so a forget never misses a file whose keep was still on its way.
  let queue: Promise<unknown> = Promise.resolve();
  const serial = <T>(work: () => Promise<T>): Promise<T> => {
    const run = queue.then(work, work);
    queue = run.catch(() => undefined);
    return run;
  };

  /** A call made under a sign-in that has ended since does nothing. */
  const current = (scope: string) => scope !== '' && deps.scope() === scope;

  /** The scope's records; what another scope left behind is removed on the way. */
  async function records(store: KeptFileStore, scope: string): Promise<KeptFileRecord[]> {
    const all = await store.all();
    const stale = all.filter((record) => record.scope !== scope).map((record) => record.key);
    if (stale.length) await store.remove(stale);
    return all.filter((record) => record.scope === scope && record.file instanceof Blob);
  }

  return {
    keep(part, conversationId, id, file) {
      const scope = deps.scope();
      return serial(async () => {
        const store = deps.store();
        if (!current(scope) || !store || !conversationId || !id || file.size > maxFile) return false;
        try {
          const key = recordKey(scope, part, conversationId, id);
          const held = await records(store, scope);
          const total = held.reduce((sum, record) => sum + (record.key === key ? 0 : record.file.size), 0);
          // The sign-in may have ended while the store answered.
          if (total + file.size > maxTotal || !current(scope)) return false;
          await store.put({ key, scope, part, conversationId, id, file, name: file.name });
          return true;
        } catch {
          return false;
        }
      });
    },

    read(part) {
      const scope = deps.scope();
      return serial(async () => {
        const kept = new Map<string, Map<string, File>>();
        const store = deps.store();
        if (!current(scope) || !store) return kept;
        try {
          for (const record of await records(store, scope)) {
            if (record.part !== part) continue;
            const files = kept.get(record.conversationId) ?? new Map<string, File>();
            files.set(record.id, asFile(record));
            kept.set(record.conversationId, files);
          }
        } catch {
          // An unreadable store gives nothing back.
        }
        return kept;
      });
    },

    keepOnly(part, conversationId, ids) {
      const scope = deps.scope();
      return serial(async () => {
        const store = deps.store();
        if (!current(scope) || !store) return;
        try {
          const wanted = new Set(ids);
          const gone = (await records(store, scope)).filter(
            (record) => record.part === part && record.conversationId === conversationId && !wanted.has(record.id),
          );
          if (gone.length) await store.remove(gone.map((record) => record.key));
        } catch {
          // Left over files go with the next clear or the next read of another scope.
        }
      });
    },

    clear: () =>
      serial(async () => {
        try {
          await deps.store()?.clear();
        } catch {
          // Records of an ended sign-in are dropped by the next read.
        }
      }),
  };
}

const DATABASE = 'ondaro-unsent-files';
const STORE = 'files';

/** One transaction on the files store; settles when it completes. */
function inTransaction<T>(
  database: IDBDatabase,
  mode: IDBTransactionMode,
  step: (store: IDBObjectStore) => IDBRequest<T> | void,
): Promise<T | undefined> {
  return new Promise((resolve, reject) => {
    const transaction = database.transaction(STORE, mode);
    const request = step(transaction.objectStore(STORE));
    transaction.oncomplete = () => resolve(request ? request.result : undefined);
    transaction.onerror = () => reject(transaction.error ?? new Error('unsent files'));
    transaction.onabort = () => reject(transaction.error ?? new Error('unsent files'));
  });
}

/** The files store of the page's IndexedDB; opened once, an open that fails leaves every call rejecting. */
export function indexedDbFileStore(factory: IDBFactory): KeptFileStore {
  let opening: Promise<IDBDatabase> | undefined;
  const open = () =>
    (opening ??= new Promise<IDBDatabase>((resolve, reject) => {
      const request = factory.open(DATABASE, 1);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
      };
      request.onsuccess = () => {
        request.result.onversionchange = () => request.result.close();
        resolve(request.result);
      };
      request.onerror = () => reject(request.error ?? new Error('unsent files'));
      request.onblocked = () => reject(new Error('unsent files blocked'));
    }));
  return {
    all: async () => {
      const values = await inTransaction(await open(), 'readonly', (store) => store.getAll());
      return (values ?? []) as KeptFileRecord[];
    },
    put: async (record) =>
      void (await inTransaction(await open(), 'readwrite', (store) => store.put(record, record.key))),
    remove: async (keys) =>
      void (await inTransaction(await open(), 'readwrite', (store) => keys.forEach((key) => store.delete(key)))),
    clear: async () => void (await inTransaction(await open(), 'readwrite', (store) => store.clear())),
  };
}

let pageStore: KeptFileStore | null | undefined;

/** The page's one keeper of unsent files, under the stored sign-in. */
export const unsentFiles: UnsentFiles = createUnsentFiles({
  store: () => (pageStore ??= typeof indexedDB === 'undefined' || !indexedDB ? null : indexedDbFileStore(indexedDB)),
  scope: () => sessionScope(readAgentProfile(), getAuthToken()),
});
