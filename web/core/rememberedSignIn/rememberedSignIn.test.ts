// @vitest-environment node
import { webcrypto } from 'node:crypto';
import { beforeEach, describe, expect, it } from 'vitest';
import { createRememberedSignInStore, type SecureStorageEnvironment } from './rememberedSignIn';
import { FakeIndexedDB } from './testing/fakeIndexedDB';

const subtle = webcrypto.subtle as SubtleCrypto;
const getRandomValues = <T extends ArrayBufferView>(array: T) => webcrypto.getRandomValues(array as never) as T;

let database: FakeIndexedDB;
const environment = (): SecureStorageEnvironment => ({ indexedDB: database.asFactory(), subtle, getRandomValues });
const stored = () => database.records('ondaro-secure-storage', 'credentials');
type Record = { version: number; key: CryptoKey; iv: number[]; ciphertext: number[] };
const record = () => stored().get('latest-password-v1') as Record | undefined;

beforeEach(() => {
  database = new FakeIndexedDB();
});

describe('remembered sign-in', () => {
  it('reads back what it saved, exactly, encrypted under a key that cannot be exported', async () => {
    const store = createRememberedSignInStore(environment());
    await store.save({ account: 'owner01', password: ' velmora-demo ' });
    const saved = record()!;
    expect(saved.version).toBe(1);
    expect(saved.iv).toHaveLength(12);
    expect(saved.key.extractable).toBe(false);
    expect(JSON.stringify(saved.ciphertext)).not.toContain('118,101,108'); // "vel" in the clear
    await expect(store.read()).resolves.toEqual({ account: 'owner01', password: ' velmora-demo ' });
  });

  it('keeps one record, under the key of the last save', async () => {
    const store = createRememberedSignInStore(environment());
    await store.save({ account: 'first', password: 'one' });
    const firstKey = record()!.key;
    await store.save({ account: 'second', password: 'two' });
    expect(stored().size).toBe(1);
    expect(record()!.key).not.toBe(firstKey);
    await expect(store.read()).resolves.toEqual({ account: 'second', password: 'two' });
  });

  it('opens the database once for all operations', async () => {
    const store = createRememberedSignInStore(environment());
    await store.save({ account: 'a', password: 'b' });
    await store.read();
    await store.clear();
    expect(database.opens).toBe(1);
    await expect(store.read()).resolves.toBeUndefined();
  });

  it('deletes a record whose ciphertext was altered', async () => {
    const store = createRememberedSignInStore(environment());
    await store.save({ account: 'owner01', password: 'secret' });
    const saved = record()!;
    saved.ciphertext[0] = (saved.ciphertext[0]! + 1) % 256;
    await expect(store.read()).resolves.toBeUndefined();
    expect(stored().size).toBe(0);
  });

  const encryptedRecord = async (content: unknown, usages: KeyUsage[] = ['encrypt', 'decrypt']) => {
    const key = await subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, usages);
    const iv = getRandomValues(new Uint8Array(12));
    const additionalData = new TextEncoder().encode('ondaro-secure-storage:latest-password:v1');
    const plain = new TextEncoder().encode(typeof content === 'string' ? content : JSON.stringify(content));
    const ciphertext = await subtle.encrypt({ name: 'AES-GCM', iv, additionalData }, key, plain);
    return { version: 1, key, iv: Array.from(iv), ciphertext: Array.from(new Uint8Array(ciphertext)) };
  };

  it.each<[string, () => Promise<unknown>]>([
    ['of another version', async () => ({ ...(await encryptedRecord({ account: 'a', password: 'b' })), version: 2 })],
    [
      'with an 11-byte vector',
      async () => {
        const valid = await encryptedRecord({ account: 'a', password: 'b' });
        return { ...valid, iv: valid.iv.slice(1) };
      },
    ],
    ['with a key that cannot decrypt', () => encryptedRecord({ account: 'a', password: 'b' }, ['encrypt'])],
    ['with an empty password', () => encryptedRecord({ account: 'a', password: '' })],
    ['with a blank account', () => encryptedRecord({ account: '   ', password: 'b' })],
    ['that is not JSON', () => encryptedRecord('not json')],
    ['that is no record at all', async () => 'text'],
  ])('deletes a record %s and reads nothing', async (_case, make) => {
    const store = createRememberedSignInStore(environment());
    await store.clear(); // creates the database
    stored().set('latest-password-v1', await make());
    await expect(store.read()).resolves.toBeUndefined();
    expect(stored().size).toBe(0);
  });

  it('reads a record of the right shape made by this format', async () => {
    const store = createRememberedSignInStore(environment());
    await store.clear();
    stored().set('latest-password-v1', await encryptedRecord({ account: 'a', password: 'b' }));
    await expect(store.read()).resolves.toEqual({ account: 'a', password: 'b' });
  });

  it.each<[string, SecureStorageEnvironment]>([
    ['without IndexedDB', { subtle, getRandomValues }],
    ['without Web Crypto', { indexedDB: new FakeIndexedDB().asFactory() }],
  ])('%s: save fails with its text, read gives nothing, clear succeeds', async (_case, limited) => {
    const store = createRememberedSignInStore(limited);
    await expect(store.save({ account: 'a', password: 'b' })).rejects.toThrow('当前设备不支持安全保存密码');
    await expect(store.read()).resolves.toBeUndefined();
    await expect(store.clear()).resolves.toBeUndefined();
  });

  it.each(['open', 'blocked'] as const)('stays unavailable for the load after a failed open (%s)', async (failure) => {
    database.failNext(failure);
    const store = createRememberedSignInStore(environment());
    await expect(store.save({ account: 'a', password: 'b' })).rejects.toThrow('当前设备不支持安全保存密码');
    await expect(store.save({ account: 'a', password: 'b' })).rejects.toThrow('当前设备不支持安全保存密码');
    expect(database.opens).toBe(1);
  });

  it.each([
    ['save', 'put', '密码保存失败'],
    ['clear', 'delete', '密码清除失败'],
  ] as const)('%s fails with its fixed text when the write fails without an error', async (operation, step, text) => {
    const store = createRememberedSignInStore(environment());
    await store.clear();
    database.failNext(step, null);
    const run = operation === 'save' ? store.save({ account: 'a', password: 'b' }) : store.clear();
    await expect(run).rejects.toThrow(text);
  });

  it('passes on the write error itself', async () => {
    const store = createRememberedSignInStore(environment());
    await store.clear();
    database.failNext('put', new DOMException('磁盘已满', 'QuotaExceededError'));
    await expect(store.save({ account: 'a', password: 'b' })).rejects.toThrow('磁盘已满');
  });

  it('reads nothing when the get fails', async () => {
    const store = createRememberedSignInStore(environment());
    await store.save({ account: 'a', password: 'b' });
    database.failNext('get');
    await expect(store.read()).resolves.toBeUndefined();
    expect(stored().size).toBe(1);
  });
});
