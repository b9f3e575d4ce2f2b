/**
 * A small in-memory IndexedDB with what the remembered sign-in uses: open with upgrade, one
 * object store under explicit keys, transactions that complete after their request. Failures
 * can be scripted per operation.
 */

type Operation = 'open' | 'blocked' | 'get' | 'put' | 'delete';

class FakeRequest<T = unknown> {
  result!: T;
  error: DOMException | null = null;
  onsuccess: (() => void) | null = null;
  onerror: (() => void) | null = null;
  onupgradeneeded: (() => void) | null = null;
  onblocked: (() => void) | null = null;
}

class FakeTransaction {
  error: DOMException | null = null;
  oncomplete: (() => void) | null = null;
  onerror: (() => void) | null = null;
  onabort: (() => void) | null = null;

  constructor(
    private readonly database: FakeDatabase,
    private readonly readOnly: boolean,
  ) {}

  objectStore(name: string) {
    const records = this.database.stores.get(name);
    if (!records) throw new DOMException(`no store ${name}`, 'NotFoundError');
    const run = <T>(operation: Operation, work: () => T) => {
      const request = new FakeRequest<T>();
      setTimeout(() => {
        const failing = this.database.factory.takeFailure(operation);
        const readOnlyWrite = this.readOnly && operation !== 'get';
        if (failing !== undefined || readOnlyWrite) {
          request.error = readOnlyWrite ? new DOMException('read-only', 'ReadOnlyError') : (failing ?? null);
          this.error = request.error;
          request.onerror?.();
          this.onerror?.();
          return;
        }
        request.result = work();
        request.onsuccess?.();
        this.oncomplete?.();
      });
      return request;
    };
    return {
      get: (key: string) => run('get', () => records.get(key)),
      put: (value: unknown, key: string) => run('put', () => void records.set(key, value)),
      delete: (key: string) => run('delete', () => void records.delete(key)),
    };
  }
}

class FakeDatabase {
  readonly stores = new Map<string, Map<string, unknown>>();
  onversionchange: (() => void) | null = null;
  closed = false;

  constructor(readonly factory: FakeIndexedDB) {}

  get objectStoreNames() {
    return { contains: (name: string) => this.stores.has(name) };
  }

  createObjectStore(name: string) {
    this.stores.set(name, new Map());
  }

  transaction(name: string, mode: IDBTransactionMode) {
    if (this.closed) throw new DOMException('closed', 'InvalidStateError');
    if (!this.stores.has(name)) throw new DOMException(`no store ${name}`, 'NotFoundError');
    return new FakeTransaction(this, mode === 'readonly');
  }

  close() {
    this.closed = true;
  }
}

export class FakeIndexedDB {
  readonly databases = new Map<string, FakeDatabase>();
  opens = 0;
  private readonly failures: { operation: Operation; error: DOMException | null }[] = [];

  /** The next `operation` fails, with `error` (null: a failure that carries no error). */
  failNext(operation: Operation, error: DOMException | null = new DOMException(`${operation} failed`)) {
    this.failures.push({ operation, error });
  }

  takeFailure(operation: Operation): DOMException | null | undefined {
    const index = this.failures.findIndex((failure) => failure.operation === operation);
    if (index < 0) return undefined;
    return this.failures.splice(index, 1)[0]!.error;
  }

  /** The records of one object store, for tests that read or damage them. */
  records(database: string, store: string): Map<string, unknown> {
    return this.databases.get(database)?.stores.get(store) ?? new Map();
  }

  open(name: string) {
    this.opens += 1;
    const request = new FakeRequest<FakeDatabase>();
    setTimeout(() => {
      if (this.takeFailure('blocked') !== undefined) return request.onblocked?.();
      const failing = this.takeFailure('open');
      if (failing !== undefined) {
        request.error = failing;
        return request.onerror?.();
      }
      let database = this.databases.get(name);
      request.result = database ?? (database = new FakeDatabase(this));
      if (!this.databases.has(name)) {
        this.databases.set(name, database);
        request.onupgradeneeded?.();
      }
      request.onsuccess?.();
    });
    return request;
  }

  asFactory(): IDBFactory {
    return this as unknown as IDBFactory;
  }
}
