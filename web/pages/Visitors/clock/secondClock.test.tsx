import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setVisibility } from '../../../core/session/testing/sessionFakes';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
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
