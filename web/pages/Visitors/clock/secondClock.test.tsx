import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setVisibility } from '../../../core/session/testing/sessionFakes';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import type { VisitorRow } from '../model/visitorRow';
import { OnlineDuration } from './OnlineDuration';
import { useSecondClock } from './secondClock';

const START = Date.parse('2026-12-16T10:00:00.400Z');
let rendered: Rendered | undefined;
let renders = 0;

function Clock() {
  renders += 1;
  return <span>{useSecondClock()}</span>;
}

const shown = () => Number(rendered?.container.textContent);
const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  setVisibility('visible');
  renders = 0;
});

afterEach(() => {
  rendered?.unmount();
  vi.useRealTimers();
});

describe('useSecondClock', () => {
  it('ticks on each whole second while shown, not at all while hidden, and catches up when shown', () => {
    rendered = renderInto(<Clock />);
    const first = renders;
    advance(599);
    expect(renders).toBe(first);
    advance(1);
    expect(shown()).toBe(START + 600);
    advance(2000);
    expect(shown()).toBe(START + 2600);
    act(() => setVisibility('hidden'));
    const hiddenAt = renders;
    advance(10_000);
    expect(renders).toBe(hiddenAt);
    act(() => setVisibility('visible'));
    expect(shown()).toBe(START + 12_600);
  });

  it('stops with its last reader', () => {
    rendered = renderInto(<Clock />);
    rendered.unmount();
    rendered = undefined;
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('OnlineDuration', () => {
  let report: ((entries: Partial<IntersectionObserverEntry>[]) => void) | undefined;
  let watched: Element[] = [];

  beforeEach(() => {
    watched = [];
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(callback: (entries: Partial<IntersectionObserverEntry>[]) => void) {
          report = callback;
        }
        observe(element: Element) {
          watched.push(element);
        }
        unobserve(element: Element) {
          watched = watched.filter((entry) => entry !== element);
        }
      },
    );
  });
  afterEach(() => vi.unstubAllGlobals());

  const row = {
    createdAt: new Date(START - 65_000).toISOString(),
    lastSeenAt: new Date(START).toISOString(),
    visitorStatus: 'browsing',
    status: 'browsing',
    duration: '',
  } as VisitorRow;
  const onScreen = (isIntersecting: boolean) =>
    act(() => report?.(watched.map((target) => ({ target, isIntersecting }))));

  it('holds the clock only while on screen and shows the time at once when back', () => {
    rendered = renderInto(<OnlineDuration row={row} />);
    expect(rendered.container.textContent).toBe('01:05');
    onScreen(false);
    expect(vi.getTimerCount()).toBe(0);
    advance(30_000);
    onScreen(true);
    expect(rendered.container.textContent).toBe('01:35');
    advance(1600);
    expect(rendered.container.textContent).toBe('01:36');
  });

  it.each([
    ['stops at the sighting once it is too old', false, '01:05'],
    ['runs on for a table row, on line whatever its sighting', true, '03:05'],
  ])('seen 2 minutes ago, it %s', (_name, online, text) => {
    const createdAt = new Date(START - 185_000).toISOString();
    const lastSeenAt = new Date(START - 120_000).toISOString();
    rendered = renderInto(<OnlineDuration row={{ ...row, createdAt, lastSeenAt }} online={online} />);
    expect(rendered.container.textContent).toBe(text);
  });
});
