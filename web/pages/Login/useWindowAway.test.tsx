import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setVisibility } from '../../core/session/testing/sessionFakes';
import { renderInto, type Rendered } from '../../core/widgets/testing/renderInto';
import { AWAY_CHECK_MS, useWindowAway } from './useWindowAway';

let rendered: Rendered | undefined;
let minimized = false;
const readState = vi.fn(() => Promise.resolve({ minimized }));

function Probe() {
  return <output>{useWindowAway(readState) ? 'away' : 'here'}</output>;
}

const shown = () => rendered?.container.textContent;
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(document, 'hasFocus').mockReturnValue(true);
  setVisibility('visible');
  minimized = false;
  readState.mockClear();
  rendered = renderInto(<Probe />);
});

afterEach(() => {
  rendered?.unmount();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('useWindowAway', () => {
  it('follows the page being hidden and shown', () => {
    act(() => setVisibility('hidden'));
    expect(shown()).toBe('away');
    act(() => setVisibility('visible'));
    expect(shown()).toBe('here');
  });

  it('asks an unfocused window whether it is minimised, and stops asking once focused', async () => {
    await advance(AWAY_CHECK_MS * 3);
    expect(readState).not.toHaveBeenCalled();
    act(() => void window.dispatchEvent(new Event('blur')));
    await advance(AWAY_CHECK_MS);
    expect(shown()).toBe('here');
    minimized = true;
    await advance(AWAY_CHECK_MS);
    expect(shown()).toBe('away');
    act(() => void window.dispatchEvent(new Event('focus')));
    expect(shown()).toBe('here');
    const asked = readState.mock.calls.length;
    await advance(AWAY_CHECK_MS * 3);
    expect(readState).toHaveBeenCalledTimes(asked);
  });
});
