import type { AppearanceSnapshot } from '../appearance';
import type { PresenceSnapshot } from '../presence';
import type { SessionSnapshot } from '../session';
import type { OwnedStore } from './externalStore';
import type { InitialStateSnapshot } from './initialStateStore';

/** The page framework's reserved namespace of the initial state. */
export const INITIAL_STATE_NAMESPACE = '@@initialState';

export interface StoreSnapshots {
  appearance: AppearanceSnapshot;
  presence: PresenceSnapshot;
  session: SessionSnapshot;
  [INITIAL_STATE_NAMESPACE]: InitialStateSnapshot;
}

export type StoreName = keyof StoreSnapshots;

export type StoreFactories = { [N in StoreName]: () => OwnedStore<StoreSnapshots[N]> };

export type StoreMap = { readonly [N in StoreName]: OwnedStore<StoreSnapshots[N]> };

export interface StoreRegistry {
  readonly stores: StoreMap;
  dispose(): void;
}

/** The order of creation: the look first, so it applies before anything renders. */
export const STORE_ORDER: readonly StoreName[] = ['appearance', 'presence', 'session', INITIAL_STATE_NAMESPACE];

/** The page's factories, with their platform dependencies, come from the composition root (web/app). */
export function createStoreRegistry(factories: StoreFactories): StoreRegistry {
  const stores: Partial<Record<StoreName, OwnedStore<unknown>>> = {};
  for (const name of STORE_ORDER) stores[name] = factories[name]();
  const created = stores as StoreMap;
  return {
    stores: created,
    dispose: () => {
      for (const name of [...STORE_ORDER].reverse()) created[name].dispose();
    },
  };
}
