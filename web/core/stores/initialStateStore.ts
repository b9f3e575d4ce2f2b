import { createPublisher, type OwnedStore } from './externalStore';

export type InitialState = Record<string, never>;

export interface InitialStateSnapshot {
  initialState: InitialState | undefined;
  loading: boolean;
  error: unknown;
  /** A load has finished once (successfully or not): the loading gate opens for good. */
  settledOnce: boolean;
  refresh(): Promise<void>;
  setInitialState(next: InitialState | ((previous: InitialState | undefined) => InitialState)): void;
}

/** The client keeps nothing here: sign-in, stores and pages load their own data. */
export function getInitialState(): Promise<InitialState> {
  return Promise.resolve({});
}

export function createInitialStateStore(
  load: () => Promise<InitialState> = getInitialState,
): OwnedStore<InitialStateSnapshot> {
  let disposed = false;
  const publisher = createPublisher<InitialStateSnapshot>({
    initialState: undefined,
    loading: true,
    error: undefined,
    settledOnce: false,
    refresh,
    setInitialState,
  });
  const update = (patch: Partial<InitialStateSnapshot>) => {
    if (!disposed) publisher.publish({ ...publisher.getSnapshot(), ...patch });
  };

  // Never rejects: a failure becomes the snapshot's error.
  async function refresh(): Promise<void> {
    update({ loading: true, error: undefined });
    try {
      const initialState = await load();
      update({ initialState, loading: false, settledOnce: true });
    } catch (error) {
      update({ error, loading: false, settledOnce: true });
    }
  }

  function setInitialState(next: InitialState | ((previous: InitialState | undefined) => InitialState)): void {
    const previous = publisher.getSnapshot().initialState;
    update({ initialState: typeof next === 'function' ? next(previous) : next, loading: false });
  }

  // The load publishes its own result and failure.
  void refresh();
  return {
    subscribe: publisher.subscribe,
    getSnapshot: publisher.getSnapshot,
    dispose: () => {
      disposed = true;
    },
  };
}
