import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { describe, expect, it, vi } from 'vitest';
import { useExclusiveRun, type ExclusiveRun } from './useExclusiveRun';

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

/** Mounts a component holding the hook; answers the hook and the unmount. */
function mountRun() {
  const held: { run?: ExclusiveRun } = {};
  function Holder() {
    held.run = useExclusiveRun();
    return null;
  }
  const root = createRoot(document.createElement('div'));
  act(() => root.render(<Holder />));
  return { exclusive: held.run!, unmount: () => act(() => root.unmount()) };
}

function deferred() {
  let finish!: () => void;
  let fail!: (error: Error) => void;
  const promise = new Promise<void>((resolve, reject) => {
    finish = resolve;
    fail = reject;
  });
  return { promise, finish, fail };
}

describe('useExclusiveRun', () => {
  it('drops a step asked for while another runs, and marks the running one on and off', async () => {
    const { exclusive, unmount } = mountRun();
    const first = deferred();
    const mark = vi.fn();
    const second = vi.fn(() => Promise.resolve());
    const running = exclusive.run(mark, () => first.promise);
    expect(exclusive.running()).toBe(true);
    await exclusive.run(mark, second);
    expect(second).not.toHaveBeenCalled();
    first.finish();
    await running;
    expect(mark.mock.calls).toEqual([[true], [false]]);
    expect(exclusive.running()).toBe(false);
    await exclusive.run(mark, second);
    expect(second).toHaveBeenCalledOnce();
    unmount();
  });

  it('frees the run after a failing step, whose failure reaches the caller', async () => {
    const { exclusive, unmount } = mountRun();
    const step = deferred();
    const running = exclusive.run(vi.fn(), () => step.promise);
    step.fail(new Error('保存失败'));
    await expect(running).rejects.toThrow('保存失败');
    expect(exclusive.running()).toBe(false);
    unmount();
  });

  it('leaves the mark on when the component went before the step ended', async () => {
    const { exclusive, unmount } = mountRun();
    const step = deferred();
    const mark = vi.fn();
    const running = exclusive.run(mark, () => step.promise);
    unmount();
    expect(exclusive.mounted.current).toBe(false);
    step.finish();
    await running;
    expect(mark.mock.calls).toEqual([[true]]);
    expect(exclusive.running()).toBe(false);
  });
});
