import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setVisibility } from '../../core/session/testing/sessionFakes';
import { renderInto, type Rendered } from '../../core/widgets/testing/renderInto';
import { FLOAT_TICK_MS, floatOffset, useFloatingBadges } from './floatMotion';

describe('floatOffset', () => {
  it.each([
    ['at the start: 6 px up', 0, -6],
    ['still waiting for its delay', 0.9, -6],
    ['half way down', 1 + 2.75, 1],
    ['at the bottom after one way: 8 px down', 1 + 5.5, 8],
    ['half way back up', 1 + 5.5 * 1.5, 1],
    ['back at the top after the loop', 1 + 11, -6],
  ])('%s', (_name, seconds, offset) => {
    expect(floatOffset(seconds, { duration: 5.5, delay: 1 })).toBeCloseTo(offset, 6);
  });
});

const TIMINGS = [{ duration: 5.2, delay: 0 }];
let rendered: Rendered | undefined;
let reduced = false;

function Badge() {
  const badges = useRef<(HTMLElement | null)[]>([]);
  useFloatingBadges(badges, TIMINGS);
  return (
    <div
      ref={(badge) => {
        badges.current[0] = badge;
      }}
    />
  );
}

const transform = () => (rendered?.container.firstElementChild as HTMLElement).style.transform;

beforeEach(() => {
  vi.useFakeTimers();
  setVisibility('visible');
  window.matchMedia = ((query: string) => ({
    matches: reduced && query.includes('reduce'),
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
  })) as unknown as typeof window.matchMedia;
});

afterEach(() => {
  rendered?.unmount();
  reduced = false;
  vi.useRealTimers();
});

describe('useFloatingBadges', () => {
  it('steps the badges on one slow clock while shown and holds them while hidden', () => {
    rendered = renderInto(<Badge />);
    expect(transform()).toBe('translateY(-6.0px)');
    vi.advanceTimersByTime(FLOAT_TICK_MS * 4);
    const moved = transform();
    expect(moved).not.toBe('translateY(-6.0px)');
    setVisibility('hidden');
    vi.advanceTimersByTime(FLOAT_TICK_MS * 4);
    expect(transform()).toBe(moved);
    setVisibility('visible');
    expect(transform()).not.toBe(moved);
  });

  it('leaves the badges still with reduced motion', () => {
    reduced = true;
    rendered = renderInto(<Badge />);
    vi.advanceTimersByTime(FLOAT_TICK_MS * 4);
    expect(transform()).toBe('');
  });
});
