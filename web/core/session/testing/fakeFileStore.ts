import type { KeptFileRecord, KeptFileStore } from '../unsentFiles';

/** The device's file store in memory, shared by every keeper made over it; `failing` refuses every call. */
export function fakeFileStore() {
  const records = new Map<string, KeptFileRecord>();
  let failing = false;
  const run = async <T>(work: () => T): Promise<T> => {
    await Promise.resolve();
    if (failing) throw new DOMException('refused', 'QuotaExceededError');
    return work();
  };
  const store: KeptFileStore = {
    all: () => run(() => [...records.values()]),
    put: (record) => run(() => void records.set(record.key, record)),
    remove: (keys) => run(() => keys.forEach((key) => records.delete(key))),
    clear: () => run(() => records.clear()),
  };
  return {
    store,
    records,
    fail: (on = true) => (failing = on),
  };
}
