import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { FakeAudioContext } from './testing/fakeAudio';
import type * as PageAudio from './pageAudio';

let audio: typeof PageAudio;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.resetModules();
  FakeAudioContext.instances = [];
  vi.stubGlobal('AudioContext', FakeAudioContext);
  audio = await import('./pageAudio');
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

it('puts the context to rest once no sound has played for a while, and wakes it for the next', async () => {
  expect(await audio.ensureAudioRunning()).toBe(true);
  const context = FakeAudioContext.instances[0]!;
  const sound = { duration: 0.5 } as AudioBuffer;
  const play = () => audio.playSoundBuffer(context as unknown as AudioContext, sound);

  const first = play();
  context.endAll();
  await first;
  await vi.advanceTimersByTimeAsync(audio.AUDIO_REST_MS - 1);
  expect(context.state).toBe('running');
  // A sound that outlasts the countdown keeps the context running; the countdown starts at its end.
  const long = play();
  await vi.advanceTimersByTimeAsync(audio.AUDIO_REST_MS * 2);
  expect(context.state).toBe('running');
  context.endAll();
  await long;
  await vi.advanceTimersByTimeAsync(audio.AUDIO_REST_MS);
  expect(context.state).toBe('suspended');

  expect(await audio.ensureAudioRunning()).toBe(true);
  expect(context.state).toBe('running');
  await vi.advanceTimersByTimeAsync(audio.AUDIO_REST_MS);
  expect(context.state).toBe('suspended');
});
