import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInto, type Rendered } from '../../../core/widgets/testing/renderInto';
import { SupportInboxThread } from './SupportInboxThread';

let view: Rendered;
const overlay = (role: string) => view.container.querySelector(`[role="${role}"]`);

afterEach(() => {
  view.unmount();
  vi.useRealTimers();
});

describe('SupportInboxThread', () => {
  it('turns a frame still loading after 15 s into the failure overlay, reloads, and shows the page once loaded', () => {
    vi.useFakeTimers();
    view = renderInto(<SupportInboxThread />);
    expect(overlay('status')?.textContent).toContain('正在接通Velmora客服...');
    act(() => {
      vi.advanceTimersByTime(15000);
    });
    expect(overlay('alert')?.textContent).toContain('在线咨询暂时无法加载');

    const reload = [...view.container.querySelectorAll('button')].find((button) =>
      button.textContent?.includes('重新加载'),
    )!;
    act(() => reload.click());
    expect(overlay('status')).not.toBeNull();
    const frame = view.container.querySelector('iframe.VelmoraSupportFrame')!;
    expect(frame.getAttribute('data-inbox-id')).toBe('Velmora:support');
    act(() => {
      frame.dispatchEvent(new Event('load'));
    });
    expect(overlay('status')).toBeNull();
    expect(overlay('alert')).toBeNull();
  });
});

describe('SupportInboxThread refused by the content policy', () => {
  const refusal = (blockedURI: string, effectiveDirective = 'frame-src') => {
    const event = new Event('securitypolicyviolation', { bubbles: true }) as SecurityPolicyViolationEvent;
    Object.assign(event, { blockedURI, effectiveDirective });
    return event;
  };

  // The blocked address: the consult page's own, else the one given.
  it.each([
    ['a refusal of the consult frame before its load', '', 'frame-src', true],
    ['a refusal of some other frame', 'https://elsewhere.example/page', 'frame-src', false],
    ['a refusal of a connection to the consult origin', '', 'connect-src', false],
  ])('%s', (_name, other, directive, failed) => {
    view = renderInto(<SupportInboxThread />);
    const frame = view.container.querySelector('iframe.VelmoraSupportFrame')!;
    const src = frame.getAttribute('src')!;
    expect(src).toMatch(/^https?:\/\//);
    act(() => {
      frame.dispatchEvent(refusal(other || src, directive));
      frame.dispatchEvent(new Event('load'));
    });
    expect(overlay('alert') !== null).toBe(failed);
    if (failed) expect(overlay('alert')?.textContent).toContain('重新加载');
  });
});
