/**
 * The one remembered password sign-in of this device: kept in IndexedDB, the password encrypted
 * with AES-GCM under a key that cannot be read out of the web view's key store. Nothing of it
 * leaves the device.
 */

export interface RememberedSignIn {
  account: string;
  password: string;
}

export interface SecureStorageEnvironment {
  indexedDB?: IDBFactory;
  subtle?: SubtleCrypto;
  getRandomValues?: <T extends ArrayBufferView>(array: T) => T;
}

interface StoredRecord {
  version: 1;
  key: CryptoKey;
  iv: number[];
  ciphertext: number[];
}

const DATABASE = 'ondaro-secure-storage';
const STORE = 'credentials';
const RECORD_KEY = 'latest-password-v1';
// Binds the ciphertext to this record's purpose and format: a record made for anything else fails to decrypt.
const ASSOCIATED_DATA = new TextEncoder().encode('ondaro-secure-storage:latest-password:v1');

const UNAVAILABLE = '当前设备不支持安全保存密码';
const SAVE_FAILED = '密码保存失败';
const CLEAR_FAILED = '密码清除失败';

function browserEnvironment(): SecureStorageEnvironment {
  const webCrypto = typeof crypto === 'undefined' ? undefined : crypto;
  return {
    indexedDB: typeof indexedDB === 'undefined' ? undefined : indexedDB,
    subtle: webCrypto?.subtle,
    getRandomValues: webCrypto ? (array) => webCrypto.getRandomValues(array) : undefined,
  };
}

const isByte = (value: unknown) => Number.isInteger(value) && (value as number) >= 0 && (value as number) <= 255;
const isByteList = (value: unknown): value is number[] => Array.isArray(value) && value.every(isByte);

function hasRecordShape(value: unknown): value is StoredRecord {
  if (value === null || typeof value !== 'object') return false;
  const record = value as Record<string, unknown>;
  const key = record.key as CryptoKey | null | undefined;
  return (
    record.version === 1 &&
    key !== null &&
    typeof key === 'object' &&
    key.type === 'secret' &&
    key.algorithm?.name === 'AES-GCM' &&
    Array.isArray(key.usages) &&
    key.usages.includes('decrypt') &&
    isByteList(record.iv) &&
    record.iv.length === 12 &&
    isByteList(record.ciphertext) &&
    record.ciphertext.length > 0
  );
}

function isCompleteSignIn(value: unknown): value is RememberedSignIn {
  if (value === null || typeof value !== 'object') return false;
  const { account, password } = value as Record<string, unknown>;
  return typeof account === 'string' && account.trim() !== '' && typeof password === 'string' && password !== '';
}

/** The store's own error when it carries a message (a DOMException need not be an Error of this realm). */
function failure(error: unknown, fallback: string): Error {
  const message = error !== null && typeof error === 'object' ? (error as { message?: unknown }).message : undefined;
  if (typeof message === 'string' && message) return error instanceof Error ? error : new Error(message);
  return new Error(fallback);
}

/** One transaction on the credentials store; settles when the transaction completes. */
function inTransaction<T>(
  database: IDBDatabase,
  mode: IDBTransactionMode,
  step: (store: IDBObjectStore) => IDBRequest<T>,
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const transaction = database.transaction(STORE, mode);
    const request = step(transaction.objectStore(STORE));
    transaction.oncomplete = () => resolve(request.result);
    transaction.onerror = () => reject(transaction.error ?? request.error);
    transaction.onabort = () => reject(transaction.error ?? request.error);
  });
}

export interface RememberedSignInStore {
  read(): Promise<RememberedSignIn | undefined>;
  save(signIn: RememberedSignIn): Promise<void>;
  clear(): Promise<void>;
}

export function createRememberedSignInStore(
  environment: SecureStorageEnvironment = browserEnvironment(),
): RememberedSignInStore {
  const { indexedDB: factory, subtle, getRandomValues } = environment;
  let opening: Promise<IDBDatabase | null> | undefined;

  /** Opened once and shared; an open that errs or is blocked leaves the store unavailable for this load. */
  function open(): Promise<IDBDatabase | null> {
    opening ??= new Promise<IDBDatabase | null>((resolve) => {
      if (!factory || !subtle || !getRandomValues) return resolve(null);
      let request: IDBOpenDBRequest;
      try {
        request = factory.open(DATABASE, 1);
      } catch {
        return resolve(null);
      }
      request.onupgradeneeded = () => {
        const database = request.result;
        if (!database.objectStoreNames.contains(STORE)) database.createObjectStore(STORE);
      };
      request.onsuccess = () => {
        const database = request.result;
        database.onversionchange = () => database.close();
        resolve(database);
      };
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
    return opening;
  }

  async function removeQuietly(database: IDBDatabase): Promise<void> {
    try {
      await inTransaction(database, 'readwrite', (store) => store.delete(RECORD_KEY));
    } catch {
      // The next read tries again.
    }
  }

  async function decrypt(record: StoredRecord): Promise<unknown> {
    const plain = await subtle!.decrypt(
      { name: 'AES-GCM', iv: new Uint8Array(record.iv), additionalData: ASSOCIATED_DATA },
      record.key,
      new Uint8Array(record.ciphertext),
    );
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(plain));
  }

  return {
    async read() {
      const database = await open();
      if (!database) return undefined;
      let record: unknown;
      try {
        record = await inTransaction(database, 'readonly', (store) => store.get(RECORD_KEY));
      } catch {
        return undefined;
      }
      if (record === undefined) return undefined;
      if (!hasRecordShape(record)) {
        await removeQuietly(database);
        return undefined;
      }
      try {
        const signIn = await decrypt(record);
        if (isCompleteSignIn(signIn)) return { account: signIn.account, password: signIn.password };
      } catch {
        // Tampered, foreign or unusable: removed below like an incomplete record.
      }
      await removeQuietly(database);
      return undefined;
    },

    async save({ account, password }) {
      const database = await open();
      if (!database) throw new Error(UNAVAILABLE);
      try {
        const key = await subtle!.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
        const iv = getRandomValues!(new Uint8Array(12));
        const plain = new TextEncoder().encode(JSON.stringify({ account, password }));
        const ciphertext = await subtle!.encrypt({ name: 'AES-GCM', iv, additionalData: ASSOCIATED_DATA }, key, plain);
        const record: StoredRecord = {
          version: 1,
          key,
          iv: Array.from(iv),
          ciphertext: Array.from(new Uint8Array(ciphertext)),
        };
        await inTransaction(database, 'readwrite', (store) => store.put(record, RECORD_KEY));
      } catch (error) {
        throw failure(error, SAVE_FAILED);
      }
    },

    async clear() {
      const database = await open();
      if (!database) return;
      try {
        await inTransaction(database, 'readwrite', (store) => store.delete(RECORD_KEY));
      } catch (error) {
        throw failure(error, CLEAR_FAILED);
      }
    },
  };
}

let pageStore: RememberedSignInStore | undefined;
const store = () => (pageStore ??= createRememberedSignInStore());

/** Never fails: anything unusable reads as nothing. */
export const readRememberedSignIn = () => store().read();
export const saveRememberedSignIn = (signIn: RememberedSignIn) => store().save(signIn);
export const clearRememberedSignIn = () => store().clear();
