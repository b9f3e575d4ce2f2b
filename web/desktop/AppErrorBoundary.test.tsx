import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppErrorBoundary, type AppErrorBoundaryProps } from './AppErrorBoundary';

const { logFrontendDiagnostic, reloadPage } = vi.hoisted(() => ({
  logFrontendDiagnostic: vi.fn(),
  reloadPage: vi.fn(),
}));
vi.mock('./diagnostics', () => ({ logFrontendDiagnostic }));
vi.mock('./reloadPage', () => ({ reloadPage }));

declare global {
  // React's switch for tests that drive renders through act().
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}

function Page({ fail, message = 'render broke' }: { fail: boolean; message?: string }) {
  if (fail) throw new Error(message);
  return <p>page content</p>;
}

let container: HTMLDivElement;
let root: Root;

function render(props: AppErrorBoundaryProps & { fail: boolean; message?: string }) {
  const { fail, message, ...boundary } = props;
  act(() => root.render(<AppErrorBoundary {...boundary}>{<Page fail={fail} message={message} />}</AppErrorBoundary>));
}

const button = (text: string) =>
  Array.from(container.querySelectorAll('button')).find((element) => element.textContent?.replace(/\s/g, '') === text);

beforeEach(() => {
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  logFrontendDiagnostic.mockClear();
  reloadPage.mockClear();
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

describe('AppErrorBoundary', () => {
  it('shows the error panel and logs the failure', () => {
    render({ fail: true, mode: 'page', resetKey: '/visitors' });
    expect(container.textContent).toContain('页面加载失败');
    expect(container.textContent).toContain('render broke');
    expect(console.error).toHaveBeenCalledWith('[AppErrorBoundary]', expect.any(Error), expect.anything());
    expect(logFrontendDiagnostic).toHaveBeenCalledWith('frontend.error_boundary', {
      message: 'render broke',
      stack: expect.stringContaining('render broke'),
      componentStack: expect.stringContaining('Page'),
      mode: 'page',
      resetKey: '/visitors',
    });
  });

  it('falls back to the fixed text for an empty message, in app mode by default', () => {
    render({ fail: true, message: '' });
    expect(container.textContent).toContain('桌面端页面运行异常，请重新加载。');
    expect(logFrontendDiagnostic).toHaveBeenCalledWith(
      'frontend.error_boundary',
      expect.objectContaining({ mode: 'app', resetKey: undefined }),
    );
  });

  it('renders the next page when the reset key changes', () => {
    render({ fail: true, mode: 'page', resetKey: '/a' });
    render({ fail: false, mode: 'page', resetKey: '/a' });
    expect(container.textContent).toContain('页面加载失败');
    render({ fail: false, mode: 'page', resetKey: '/b' });
    expect(container.textContent).toContain('page content');
  });

  it('stays on the panel without a reset key', () => {
    render({ fail: true });
    render({ fail: false });
    expect(container.textContent).toContain('页面加载失败');
  });

  it('reloads, or returns to sign-in by clearing the stored sign-in', () => {
    localStorage.setItem('agent-token', 't');
    localStorage.setItem('agent-profile', '{}');
    localStorage.setItem('ondaro:keep', '1');
    render({ fail: true });
    act(() => button('重新加载')?.click());
    expect(reloadPage).toHaveBeenCalledTimes(1);
    expect(localStorage.getItem('agent-token')).toBe('t');

    act(() => button('返回登录')?.click());
    expect(localStorage.getItem('agent-token')).toBeNull();
    expect(localStorage.getItem('agent-profile')).toBeNull();
    expect(localStorage.getItem('ondaro:keep')).toBe('1');
    expect(window.location.hash).toBe('#/login');
    expect(reloadPage).toHaveBeenCalledTimes(2);
  });
});
