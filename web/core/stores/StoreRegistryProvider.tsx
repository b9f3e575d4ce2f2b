import { createContext, useContext, useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import type { ExternalStore } from './externalStore';
import { INITIAL_STATE_NAMESPACE, type StoreName, type StoreRegistry, type StoreSnapshots } from './storeRegistry';

const RegistryContext = createContext<StoreRegistry | null>(null);

function useSyncSnapshot<T>(store: ExternalStore<T>): T {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}

/**
 * For a store that publishes inside a transition: an external-store read would always render
 * at once, a state update keeps the render interruptible.
 */
function useTransitionSnapshot<T>(store: ExternalStore<T>): T {
  const [snapshot, setSnapshot] = useState(store.getSnapshot);
  useEffect(() => {
    const update = () => setSnapshot(() => store.getSnapshot());
    update();
    return store.subscribe(update);
  }, [store]);
  return snapshot;
}

// A call site always names the same store, so each one calls the same hooks on every render.
const READERS: { readonly [N in StoreName]: <T>(store: ExternalStore<T>) => T } = {
  appearance: useTransitionSnapshot,
  presence: useSyncSnapshot,
  session: useSyncSnapshot,
  [INITIAL_STATE_NAMESPACE]: useSyncSnapshot,
};

/** Reads a store by its namespace and re-renders when it changes. */
export function useStore<N extends StoreName>(name: N): StoreSnapshots[N] {
  const registry = useContext(RegistryContext);
  if (!registry) throw new Error('useStore needs the StoreRegistryProvider above it');
  const read = READERS[name];
  const store: ExternalStore<StoreSnapshots[N]> = registry.stores[name];
  return read(store);
}

/**
 * Reads one part of a store and re-renders only when that part changes (by identity), so a
 * change elsewhere in the store (the connection's latency, say) leaves the caller alone.
 */
export function useStoreSelector<N extends 'presence' | 'session', T>(
  name: N,
  select: (snapshot: StoreSnapshots[N]) => T,
): T {
  const registry = useContext(RegistryContext);
  if (!registry) throw new Error('useStoreSelector needs the StoreRegistryProvider above it');
  const store: ExternalStore<StoreSnapshots[N]> = registry.stores[name];
  const read = () => select(store.getSnapshot());
  return useSyncExternalStore(store.subscribe, read, read);
}

/**
 * The store's snapshot as a call reads it, without subscribing: for lookups during a render that
 * other changes bring about, where a re-render on every change of the store would cost too much.
 */
export function useStoreReader<N extends StoreName>(name: N): () => StoreSnapshots[N] {
  const registry = useContext(RegistryContext);
  if (!registry) throw new Error('useStoreReader needs the StoreRegistryProvider above it');
  const store: ExternalStore<StoreSnapshots[N]> = registry.stores[name];
  return store.getSnapshot;
}

/** Holds the application back, showing an empty block, until the initial state has loaded once. */
function LoadingGate({ children }: { children: ReactNode }) {
  const { loading, settledOnce } = useStore(INITIAL_STATE_NAMESPACE);
  if (loading && !settledOnce) return <div />;
  return <>{children}</>;
}

export interface StoreRegistryProviderProps {
  /** The page passes its one registry (web/app/stores.ts); tests pass their own. */
  registry: StoreRegistry;
  children: ReactNode;
}

/** Wraps the whole application: the stores exist before any page renders and live as long as the page. */
export function StoreRegistryProvider({ registry, children }: StoreRegistryProviderProps) {
  return (
    <RegistryContext.Provider value={registry}>
      <LoadingGate>{children}</LoadingGate>
    </RegistryContext.Provider>
  );
}
