import { act, useEffect } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DesktopBridge } from '../../core/desktopPort/bridgeTypes';
import { browserBridge } from '../../core/desktopPort/browserBridge';
import { PAGE_EVENTS } from '../../core/desktopPort/shellSeam';
import { rootContainer, WindowsDesktopFrame } from './WindowsDesktopFrame';

const { bridgeRef } = vi.hoisted(() => ({ bridgeRef: { current: undefined as unknown } }));
vi.mock('../getDesktopBridge', () => ({
  isDesktopShell: true,
  getDesktopBridge: () => Promise.resolve(bridgeRef.current),
}));
vi.mock('../diagnostics', () => ({ logFrontendDiagnostic: vi.fn() }));
const { showError } = vi.hoisted(() => ({ showError: vi.fn() }));
vi.mock('../../core/widgets/antdStatics', () => ({
  showMessage: (kind: string, text: string) => kind === 'error' && showError(text),
}));

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}

/** A window with a maximised and an always-on-top state, reporting resizes to its listener. */
function fakeWindow() {
  const state = { maximized: false, pinned: false, resize: undefined as ((value: boolean) => void) | undefined };
  const bridge = {
    ...browserBridge,
    isDesktop: true,
    platform: 'linux',
    minimize: vi.fn(() => Promise.resolve()),
    toggleMaximize: vi.fn(() => Promise.resolve()),
    close: vi.fn(() => Promise.reject(new Error('gone'))),
    isMaximized: vi.fn(() => Promise.resolve(state.maximized)),
    isAlwaysOnTop: vi.fn(() => Promise.resolve(state.pinned)),
    setAlwaysOnTop: vi.fn((on: boolean) => {
      state.pinned = on;
      return Promise.resolve();
    }),
    unsubscribe: vi.fn(),
    onMaximizeChange: vi.fn((callback: (value: boolean) => void): Promise<() => void> => {
      state.resize = callback;
      return Promise.resolve(bridge.unsubscribe);
    }),
  };
  bridgeRef.current = bridge as DesktopBridge;
  return { state, bridge };
}

let container: HTMLDivElement;
let root: Root;
let mounts = 0;

function Content() {
  useEffect(() => {
    mounts += 1;
  }, []);
  return <p>content</p>;
}

const flush = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

async function renderFrame(children = <Content />) {
  await act(async () => root.render(rootContainer(children)));
  await flush();
}

function setMode(custom: boolean) {
  if (custom) document.documentElement.dataset.windowsTitlebar = 'custom';
  else delete document.documentElement.dataset.windowsTitlebar;
  act(() => {
    window.dispatchEvent(new Event(PAGE_EVENTS.titlebarMode));
  });
}

const button = (label: string) => container.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`);
const frame = () => container.firstElementChild as HTMLElement;

beforeEach(() => {
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  mounts = 0;
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  delete document.documentElement.dataset.windowsTitlebar;
  delete document.documentElement.dataset.agentStyle;
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

describe('WindowsDesktopFrame', () => {
  it('renders only the content wrapper outside the custom mode', async () => {
    const { bridge } = fakeWindow();
    await renderFrame();
    expect(frame().className).toBe('windowsDesktopFrame');
    expect(Array.from(frame().children).map((child) => child.className)).toEqual(['windowsDesktopContent']);
    expect(container.querySelector('style, header')).toBeNull();
    expect(bridge.isMaximized).not.toHaveBeenCalled();
  });

  it('draws the strip from the first render in the custom mode', async () => {
    document.documentElement.dataset.windowsTitlebar = 'custom';
    fakeWindow();
    act(() => root.render(<WindowsDesktopFrame>x</WindowsDesktopFrame>));
    expect(frame().className).toBe('windowsDesktopFrame windowsDesktopFrameCustom');
    expect(Array.from(frame().children).map((child) => child.tagName)).toEqual(['STYLE', 'HEADER', 'DIV']);
    const header = container.querySelector('header')!;
    expect(header.getAttribute('aria-label')).toBe('窗口控制');
    expect(Array.from(header.querySelectorAll('button')).map((b) => b.getAttribute('aria-label'))).toEqual([
      '固定窗口',
      '最小化',
      '最大化',
      '关闭',
    ]);
    expect(button('固定窗口')!.title).toBe('固定窗口（置顶）');
    expect(button('固定窗口')!.querySelector('.windowsDesktopTitlebarPinIcon path')!.getAttribute('fill')).toBe('none');
    await flush();
  });

  it('runs each window button and ignores failures; double clicks stay on the strip', async () => {
    document.documentElement.dataset.windowsTitlebar = 'custom';
    const { bridge } = fakeWindow();
    await renderFrame();
    const pageDoubleClick = vi.fn();
    document.addEventListener('dblclick', pageDoubleClick);
    for (const label of ['最小化', '最大化', '关闭']) {
      act(() => button(label)!.click());
      act(() => {
        button(label)!.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
      });
    }
    await flush();
    expect(bridge.minimize).toHaveBeenCalledTimes(1);
    expect(bridge.toggleMaximize).toHaveBeenCalledTimes(1);
    expect(bridge.close).toHaveBeenCalledTimes(1);
    expect(pageDoubleClick).not.toHaveBeenCalled();
  });

  it('follows the maximised state and flips to restore', async () => {
    document.documentElement.dataset.windowsTitlebar = 'custom';
    const { state } = fakeWindow();
    state.maximized = true;
    await renderFrame();
    expect(button('还原')!.querySelector('.windowsDesktopTitlebarRestore')).not.toBeNull();
    act(() => state.resize!(false));
    expect(button('最大化')!.querySelector('.windowsDesktopTitlebarMaximize')).not.toBeNull();
    act(() => state.resize!(true));
    expect(button('还原')).not.toBeNull();
  });

  it('toggles the pin once for two quick clicks and shows the new state', async () => {
    document.documentElement.dataset.windowsTitlebar = 'custom';
    const { bridge } = fakeWindow();
    await renderFrame();
    act(() => {
      button('固定窗口')!.click();
      button('固定窗口')!.click();
    });
    expect(button('固定窗口')!.disabled).toBe(true);
    await flush();
    expect(bridge.setAlwaysOnTop).toHaveBeenCalledTimes(1);
    expect(bridge.setAlwaysOnTop).toHaveBeenCalledWith(true);
    const pin = button('取消固定窗口')!;
    expect(pin.getAttribute('aria-pressed')).toBe('true');
    expect(pin.title).toBe('取消固定窗口');
    expect(pin.disabled).toBe(false);
    expect(pin.querySelector('.windowsDesktopTitlebarPinIcon path')!.getAttribute('fill')).toBe('currentColor');
  });

  it('keeps the pin state and tells the agent when pinning fails', async () => {
    document.documentElement.dataset.windowsTitlebar = 'custom';
    const { bridge } = fakeWindow();
    bridge.setAlwaysOnTop.mockRejectedValueOnce(new Error('refused'));
    await renderFrame();
    act(() => button('固定窗口')!.click());
    await flush();
    expect(showError).toHaveBeenCalledWith('窗口固定失败，请重试');
    expect(button('固定窗口')!.getAttribute('aria-pressed')).toBe('false');
    expect(button('固定窗口')!.disabled).toBe(false);
  });

  it('counts failed state reads as not maximised and not pinned', async () => {
    document.documentElement.dataset.windowsTitlebar = 'custom';
    const { bridge } = fakeWindow();
    bridge.isMaximized.mockRejectedValueOnce(new Error('no'));
    bridge.isAlwaysOnTop.mockRejectedValueOnce(new Error('no'));
    await renderFrame();
    expect(button('最大化')).not.toBeNull();
    expect(button('固定窗口')!.getAttribute('aria-pressed')).toBe('false');
  });

  it('follows mode events without remounting the application', async () => {
    const { bridge } = fakeWindow();
    await renderFrame();
    setMode(true);
    await flush();
    expect(container.querySelector('header')).not.toBeNull();
    expect(bridge.onMaximizeChange).toHaveBeenCalledTimes(1);
    setMode(false);
    expect(container.querySelector('header')).toBeNull();
    expect(bridge.unsubscribe).toHaveBeenCalledTimes(1);
    expect(mounts).toBe(1);
  });

  it('ends a subscription that arrives after the custom mode has ended', async () => {
    document.documentElement.dataset.windowsTitlebar = 'custom';
    const { bridge } = fakeWindow();
    let arrive: (stop: () => void) => void = () => undefined;
    bridge.onMaximizeChange.mockImplementationOnce(() => new Promise<() => void>((resolve) => (arrive = resolve)));
    await renderFrame();
    setMode(false);
    const stop = vi.fn();
    await act(async () => arrive(stop));
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it('marks the frame while a page header with the drag region is in it', async () => {
    document.documentElement.dataset.windowsTitlebar = 'custom';
    fakeWindow();
    const Page = ({ header }: { header: boolean }) =>
      header ? <header data-nimbrel-drag-region="">bar</header> : <div data-nimbrel-drag-region="">login</div>;
    await renderFrame(<Page header={false} />);
    expect(frame().classList.contains('windowsDesktopFrameDragHeader')).toBe(false);
    await renderFrame(<Page header />);
    expect(frame().classList.contains('windowsDesktopFrameDragHeader')).toBe(true);
    await renderFrame(<Page header={false} />);
    expect(frame().classList.contains('windowsDesktopFrameDragHeader')).toBe(false);
  });

  it('keeps the strip usable when the application fails', async () => {
    document.documentElement.dataset.windowsTitlebar = 'custom';
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { bridge } = fakeWindow();
    const Broken = () => {
      throw new Error('render broke');
    };
    await renderFrame(<Broken />);
    expect(container.textContent).toContain('页面加载失败');
    act(() => button('最小化')!.click());
    await flush();
    expect(bridge.minimize).toHaveBeenCalledTimes(1);
  });
});
