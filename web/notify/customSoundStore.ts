import type { NoticeSoundKind } from './noticeSoundManifest';

const DATABASE = 'ondaro-notice-sounds';
const STORE = 'sounds';

let database: Promise<IDBDatabase | null> | undefined;

/** The page's one sound database; a failed open stays failed for the page's life. */
function openDatabase(): Promise<IDBDatabase | null> {
  database ??= new Promise((resolve) => {
    if (typeof window === 'undefined' || !window.indexedDB) {
      resolve(null);
      return;
    }
    try {
      const request = window.indexedDB.open(DATABASE, 1);
      request.onupgradeneeded = () => {
        if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    } catch {
      resolve(null);
    }
  });
  return database;
}

/** The kind's stored custom sound, if any. */
export async function readCustomSound(kind: NoticeSoundKind): Promise<Blob | undefined> {
  const db = await openDatabase();
  if (!db) return undefined;
  return new Promise((resolve) => {
    try {
      const request = db.transaction(STORE, 'readonly').objectStore(STORE).get(kind);
      request.onsuccess = () => resolve(request.result instanceof Blob ? request.result : undefined);
      request.onerror = () => resolve(undefined);
    } catch {
      resolve(undefined);
    }
  });
}

/** Stores a copy of the file as the kind's custom sound. */
export async function writeCustomSound(kind: NoticeSoundKind, file: Blob): Promise<void> {
  const db = await openDatabase();
  if (!db) throw new Error('当前浏览器不支持保存自定义提示音');
  const copy = file.type ? new Blob([file], { type: file.type }) : new Blob([file]);
  await new Promise<void>((resolve, reject) => {
    const transaction = db.transaction(STORE, 'readwrite');
    const fail = () => reject(transaction.error ?? new Error('提示音保存失败'));
    transaction.oncomplete = () => resolve();
    transaction.onerror = fail;
    transaction.onabort = fail;
    transaction.objectStore(STORE).put(copy, kind);
  });
}
