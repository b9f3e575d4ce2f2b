import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPublisher, type OwnedStore } from './externalStore';
import { createInitialStateStore, type InitialState } from './initialStateStore';
import { ReactionSet } from './reaction';
import { StoreRegistryProvider, useStore, useStoreSelector } from './StoreRegistryProvider';
import {
  INITIAL_STATE_NAMESPACE,
  STORE_ORDER,
  createStoreRegistry,
  type StoreFactories,
  type StoreName,
} from './storeRegistry';

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}

describe('reactions', () => {
  it('restart when their inputs change and are not entered again by a change they make', () => {
    const log: string[] = [];
    let value = 1;
    const reactions = new ReactionSet();
    reactions.add(
      () => (value > 0 ? [value] : null),
      ([current]) => {
        log.push(`start ${current}`);
        if (current === 1) {
          value = 2;
          reactions.update();
        }
        return () => log.push(`stop ${current}`);
      },
    );
    reactions.update();
    value = 0;
    reactions.update();
    expect(log).toEqual(['start 1', 'stop 1', 'start 2', 'stop 2']);
  });
});

/** A store that records its creation and publishes what the test sets. */
function recordingStore<T>(name: string, created: string[], value: T) {
  created.push(name);
  const publisher = createPublisher(value);
  return {
    subscribe: publisher.subscribe,
    getSnapshot: publisher.getSnapshot,
    dispose: vi.fn(),
    publish: publisher.publish,
  };
}

function fakeFactories(created: string[], loadInitialState: () => Promise<InitialState>): StoreFactories {
  const plain = (name: StoreName) => () => recordingStore(name, created, { name }) as unknown as OwnedStore<never>;
  return {
    appearance: plain('appearance'),
    presence: plain('presence'),
    session: plain('session'),
    [INITIAL_STATE_NAMESPACE]: () => {
      created.push(INITIAL_STATE_NAMESPACE);
      return createInitialStateStore(loadInitialState);
    },
  };
}

describe('store registry', () => {
  let container: HTMLDivElement;
  let root: Root;

  beforeEach(() => {
    globalThis.IS_REACT_ACT_ENVIRONMENT = true;
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
  });

  afterEach(() => {
    act(() => root.unmount());
    container.remove();
  });

  it("creates every store once, in the registry's order", () => {
    const created: string[] = [];
    const registry = createStoreRegistry(fakeFactories(created, () => Promise.resolve({})));
    function Page() {
      useStore('session');
      return <p>page</p>;
    }
    act(() =>
      root.render(
        <StoreRegistryProvider registry={registry}>
          <Page />
        </StoreRegistryProvider>,
      ),
    );
    act(() =>
      root.render(
        <StoreRegistryProvider registry={registry}>
          <Page />
        </StoreRegistryProvider>,
      ),
    );
    expect(created).toEqual([...STORE_ORDER]);
    expect(STORE_ORDER).toEqual(['appearance', 'presence', 'session', '@@initialState']);
  });

  it('shows an empty block first and the application once the initial state has loaded', async () => {
    let finish!: (state: InitialState) => void;
    const load = () => new Promise<InitialState>((done) => (finish = done));
    const registry = createStoreRegistry(fakeFactories([], load));
    act(() =>
      root.render(
        <StoreRegistryProvider registry={registry}>
          <p>page</p>
        </StoreRegistryProvider>,
      ),
    );
    expect(container.innerHTML).toBe('<div></div>');
    await act(async () => finish({}));
    expect(container.innerHTML).toBe('<p>page</p>');
    const initialState = registry.stores[INITIAL_STATE_NAMESPACE];
    act(() => void initialState.getSnapshot().refresh());
    expect(initialState.getSnapshot().loading).toBe(true);
    expect(container.innerHTML).toBe('<p>page</p>');
    await act(async () => finish({}));
  });

  it('opens the gate after a failed load too, keeping the failure', async () => {
    const failure = new Error('no');
    const registry = createStoreRegistry(fakeFactories([], () => Promise.reject(failure)));
    await act(async () =>
      root.render(
        <StoreRegistryProvider registry={registry}>
          <p>page</p>
        </StoreRegistryProvider>,
      ),
    );
    expect(container.innerHTML).toBe('<p>page</p>');
    expect(registry.stores[INITIAL_STATE_NAMESPACE].getSnapshot()).toMatchObject({ loading: false, error: failure });
  });

  it('re-renders a reader when its store publishes', async () => {
    const created: string[] = [];
    const factories = fakeFactories(created, () => Promise.resolve({}));
    let session: ReturnType<typeof recordingStore<{ name: string }>> | undefined;
    factories.session = () => {
      session = recordingStore('session', created, { name: 'first' });
      return session as unknown as OwnedStore<never>;
    };
    const registry = createStoreRegistry(factories);
    function Page() {
      return <p>{(useStore('session') as unknown as { name: string }).name}</p>;
    }
    await act(async () =>
      root.render(
        <StoreRegistryProvider registry={registry}>
          <Page />
        </StoreRegistryProvider>,
      ),
    );
    act(() => session?.publish({ name: 'second' }));
    expect(container.textContent).toBe('second');
  });

  it('re-renders a reader of one value only when that value changes', async () => {
    const factories = fakeFactories([], () => Promise.resolve({}));
    let presence: ReturnType<typeof recordingStore<{ connected: boolean; queue: number }>> | undefined;
    factories.presence = () => {
      presence = recordingStore('presence', [], { connected: false, queue: 0 });
      return presence as unknown as OwnedStore<never>;
    };
    const registry = createStoreRegistry(factories);
    const renders: boolean[] = [];
    function Status() {
      const connected = useStoreSelector(
        'presence',
        (snapshot) => (snapshot as unknown as { connected: boolean }).connected,
      );
      renders.push(connected);
      return <p>{String(connected)}</p>;
    }
    await act(async () =>
      root.render(
        <StoreRegistryProvider registry={registry}>
          <Status />
        </StoreRegistryProvider>,
      ),
    );
    act(() => presence?.publish({ connected: false, queue: 1 }));
    act(() => presence?.publish({ connected: true, queue: 1 }));
    expect(renders).toEqual([false, true]);
    expect(container.textContent).toBe('true');
  });
});
