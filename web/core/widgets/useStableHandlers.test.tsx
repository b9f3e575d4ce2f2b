import { afterEach, describe, expect, it } from 'vitest';
import { renderInto, type Rendered } from './testing/renderInto';
import { useStableHandlers } from './useStableHandlers';

let rendered: Rendered | undefined;
afterEach(() => {
  rendered?.unmount();
  rendered = undefined;
});

type Handlers = { onOpen?: () => string };

describe('useStableHandlers', () => {
  it('keeps each handler from draw to draw, calling the latest; an absent one stays absent', () => {
    const seen: Handlers[] = [];
    function Probe({ handlers }: { handlers: Handlers }) {
      seen.push(useStableHandlers(handlers));
      return null;
    }
    rendered = renderInto(<Probe handlers={{ onOpen: () => 'c-1' }} />);
    rendered.rerender(<Probe handlers={{ onOpen: () => 'c-2' }} />);
    expect(seen[1]).toBe(seen[0]);
    // A click after the second draw acts on what that draw showed.
    expect(seen[0]?.onOpen?.()).toBe('c-2');
    rendered.rerender(<Probe handlers={{}} />);
    expect(seen[2]?.onOpen).toBeUndefined();
  });
});
