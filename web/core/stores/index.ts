export { StoreRegistryProvider, useStore, useStoreReader, useStoreSelector } from './StoreRegistryProvider';
export type { StoreRegistryProviderProps } from './StoreRegistryProvider';
export { INITIAL_STATE_NAMESPACE, STORE_ORDER, createStoreRegistry } from './storeRegistry';
export type { StoreFactories, StoreMap, StoreName, StoreRegistry, StoreSnapshots } from './storeRegistry';
export { createInitialStateStore, getInitialState } from './initialStateStore';
export type { InitialState, InitialStateSnapshot } from './initialStateStore';
export type { ExternalStore, OwnedStore } from './externalStore';
