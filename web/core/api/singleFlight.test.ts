import { beforeEach, describe, expect, it, vi } from 'vitest';
import { clearRequestCaches } from './requestCaches';
import { saveSession } from '../session/localSession';
import { SingleFlight } from './singleFlight';
import { badgesFlight, bootstrapFlight, shareIdentityRead, systemMessagesFlight } from './sharedReads';

/** A stand-in task whose runs the test settles by hand. */
function controlledTask() {
  const runs: { resolve(value: string): void; reject(error: Error): void }[] = [];
  const task = vi.fn(
    () =>
      new Promise<string>((resolve, reject) => {
        runs.push({ resolve, reject });
      }),
  );
  return { task, runs };
}

const flush = () => new Promise((done) => setTimeout(done, 0));

describe('SingleFlight', () => {
  let flight: SingleFlight;
  beforeEach(() => {
    flight = new SingleFlight();
  });

  it('shares one run between callers, started after the current step', async () => {
    const { task, runs } = controlledTask();
    const first = flight.run('k', task);
    const second = flight.run('k', task);
    expect(task).not.toHaveBeenCalled();
    await flush();
    runs[0]!.resolve('one');
    await expect(Promise.all([first, second])).resolves.toEqual(['one', 'one']);
    expect(task).toHaveBeenCalledTimes(1);
    void flight.run('k', task);
    await flush();
    expect(task).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['succeeded', (run: { resolve(v: string): void }) => run.resolve('one')],
    ['failed', (run: { reject(e: Error): void }) => run.reject(new Error('boom'))],
  ])('a forced call queues one follow-up after the run %s', async (_case, settle) => {
    const { task, runs } = controlledTask();
    const first = flight.run('k', task).catch((error: Error) => error.message);
    const forced = flight.run('k', task, true);
    const forcedAgain = flight.run('k', task, true);
    const later = flight.run('k', task);
    await flush();
    expect(task).toHaveBeenCalledTimes(1);
    settle(runs[0]!);
    await flush();
    expect(task).toHaveBeenCalledTimes(2);
    runs[1]!.resolve('two');
    expect(await Promise.all([forced, forcedAgain, later])).toEqual(['two', 'two', 'two']);
    expect(await first).toMatch(/one|boom/);
  });

  it('clear lets the run settle for its waiters and invalidates the follow-up', async () => {
    const { task, runs } = controlledTask();
    const first = flight.run('k', task);
    const forced = flight.run('k', task, true);
    await flush();
    flight.clear();
    const fresh = flight.run('k', task);
    await flush();
    expect(task).toHaveBeenCalledTimes(2);
    runs[0]!.resolve('old');
    runs[1]!.resolve('new');
    await expect(first).resolves.toBe('old');
    await expect(fresh).resolves.toBe('new');
    await expect(forced).rejects.toMatchObject({ name: 'AbortError', message: 'Request invalidated' });
    expect(task).toHaveBeenCalledTimes(2);
  });

  it('a task that throws becomes a failed result', async () => {
    const pending = flight.run('k', () => {
      throw new Error('sync failure');
    });
    await expect(pending).rejects.toThrow('sync failure');
  });
});

describe('shared reads of the signed-in agent', () => {
  beforeEach(() => {
    localStorage.clear();
    clearRequestCaches();
    saveSession('tok-1', { id: 'a-1', merchantId: 'm-1', name: '林晓', device: 'desktop' });
  });

  it('a change of sign-in empties every shared read', async () => {
    const { task, runs } = controlledTask();
    const flights = [bootstrapFlight, badgesFlight, systemMessagesFlight];
    const old = flights.map((flight) => flight.run('tok-1', task));
    await flush();
    saveSession('tok-2', { id: 'a-2', merchantId: 'm-1', name: '周宁', device: 'desktop' });
    const fresh = flights.map((flight) => flight.run('tok-1', task));
    await flush();
    expect(task).toHaveBeenCalledTimes(6);
    runs.forEach((run, index) => run.resolve(`run ${index}`));
    expect(await Promise.all([...old, ...fresh])).toEqual([0, 1, 2, 3, 4, 5].map((index) => `run ${index}`));
  });

  it('the identity read is shared while pending and dropped by clearRequestCaches', async () => {
    const { task, runs } = controlledTask();
    const first = shareIdentityRead(task);
    expect(shareIdentityRead(task)).toBe(first);
    clearRequestCaches();
    const afterClear = shareIdentityRead(task);
    expect(afterClear).not.toBe(first);
    runs[0]!.resolve('first');
    runs[1]!.resolve('second');
    expect(await Promise.all([first, afterClear])).toEqual(['first', 'second']);
    const next = shareIdentityRead(task);
    expect(task).toHaveBeenCalledTimes(3);
    runs[2]!.resolve('third');
    await expect(next).resolves.toBe('third');
  });
});
