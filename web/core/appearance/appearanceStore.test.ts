import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createAppearanceStore, type AppearanceStore } from './appearanceStore';

const stores: AppearanceStore[] = [];
const root = () => document.documentElement;
const cssVar = (name: string) => root().style.getPropertyValue(name);
const settle = async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
};

function appearanceHarness(desktop = true) {
  const bridge = { isDesktop: desktop, setTitlebarColor: vi.fn((_hex: string) => Promise.resolve()) };
  const store = createAppearanceStore({ getBridge: () => Promise.resolve(bridge) });
  stores.push(store);
  return { bridge, store, state: () => store.getSnapshot() };
}

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  root().removeAttribute('style');
  root().removeAttribute('data-agent-style');
});

afterEach(() => {
  for (const store of stores.splice(0)) store.dispose();
  vi.useRealTimers();
});

describe('opening', () => {
  it.each([
    ['nothing stored', {}, 'default', '#0A84FF'],
    ['the old key "brisel"', { 'agent-style': 'brisel' }, 'default', '#0A84FF'],
    ['an unknown key', { 'agent-style': 'neon' }, 'default', '#0A84FF'],
    ['the classic style', { 'agent-style': 'corvane' }, 'corvane', '#2F6BFF'],
    [
      'the former classic default without version',
      { 'agent-style': 'corvane', 'agent-style-colors': '{"corvane":"#E1251B"}' },
      'corvane',
      '#2F6BFF',
    ],
    [
      'the classic red with version "2"',
      { 'agent-style': 'corvane', 'agent-style-colors': '{"corvane":"#E1251B"}', 'agent-style-colors-version': '2' },
      'corvane',
      '#E1251B',
    ],
    ['colours that are no JSON', { 'agent-style': 'corvane', 'agent-style-colors': '{oops' }, 'corvane', '#2F6BFF'],
    ['a stored colour that is no colour', { 'agent-style-colors': '{"default":"blue"}' }, 'default', '#0A84FF'],
  ])('with %s', (_name, stored: Record<string, string>, styleKey, themeColor) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    const appearance = appearanceHarness();
    expect(appearance.state()).toMatchObject({ styleKey, themeColor });
    expect(root().getAttribute('data-agent-style')).toBe(styleKey);
    expect(cssVar('--agent-primary')).toBe(themeColor);
  });

  it('sends the title-bar colour through the bridge on the desktop only', async () => {
    const desktop = appearanceHarness(true);
    const browser = appearanceHarness(false);
    await settle();
    expect(desktop.bridge.setTitlebarColor).toHaveBeenCalledWith('#E2F0FF');
    expect(browser.bridge.setTitlebarColor).not.toHaveBeenCalled();
  });
});

describe('changes', () => {
  it('writes the document at once and publishes once in the next frame', () => {
    const appearance = appearanceHarness();
    const listener = vi.fn();
    appearance.store.subscribe(listener);
    appearance.state().setThemeColor('#abc');
    appearance.state().setThemeColor('#FA8C16');
    expect(cssVar('--agent-primary')).toBe('#FA8C16');
    expect(appearance.state().themeColor).toBe('#0A84FF');
    vi.advanceTimersToNextFrame();
    expect(listener).toHaveBeenCalledTimes(1);
    expect(appearance.state().themeColor).toBe('#FA8C16');
  });

  it('marks the switch for 120 ms', () => {
    const appearance = appearanceHarness();
    appearance.state().setStyle('corvane');
    expect(root().getAttribute('data-agent-switching')).toBe('true');
    expect(root().getAttribute('data-agent-nav-tone')).toBe('dark');
    vi.advanceTimersByTime(119);
    expect(root().getAttribute('data-agent-switching')).toBe('true');
    vi.advanceTimersByTime(1);
    expect(root().hasAttribute('data-agent-switching')).toBe(false);
  });

  it('stores the style at once and the colours 140 ms after the last change, with version "2"', () => {
    const appearance = appearanceHarness();
    appearance.state().setStyle('corvane');
    expect(localStorage.getItem('agent-style')).toBe('corvane');
    appearance.state().setThemeColor('#abc');
    vi.advanceTimersByTime(100);
    appearance.state().setThemeColor('#13C2C2');
    vi.advanceTimersByTime(139);
    expect(localStorage.getItem('agent-style-colors')).toBeNull();
    vi.advanceTimersByTime(1);
    expect(JSON.parse(localStorage.getItem('agent-style-colors') ?? '')).toEqual({ corvane: '#13C2C2' });
    expect(localStorage.getItem('agent-style-colors-version')).toBe('2');
  });

  it.each(['#0a84ff', '0A84FF', 'blue', ''])('ignores %j while #0A84FF is in use', (value) => {
    const appearance = appearanceHarness();
    const listener = vi.fn();
    appearance.store.subscribe(listener);
    appearance.state().setThemeColor(value);
    vi.advanceTimersByTime(1000);
    expect(listener).not.toHaveBeenCalled();
    expect(localStorage.getItem('agent-style-colors')).toBeNull();
  });

  it("remembers each style's own colour", () => {
    const appearance = appearanceHarness();
    appearance.state().setThemeColor('#FA8C16');
    appearance.state().setStyle('corvane');
    expect(cssVar('--agent-primary')).toBe('#2F6BFF');
    appearance.state().setStyle('default');
    vi.advanceTimersToNextFrame();
    expect(appearance.state()).toMatchObject({ styleKey: 'default', themeColor: '#FA8C16' });
  });

  it("resets to the style's default, writing nothing when it already shows it", () => {
    const appearance = appearanceHarness();
    appearance.state().resetThemeColor();
    vi.advanceTimersByTime(1000);
    expect(localStorage.getItem('agent-style-colors')).toBeNull();
    appearance.state().setThemeColor('#722ED1');
    appearance.state().resetThemeColor();
    expect(cssVar('--agent-primary')).toBe('#0A84FF');
  });

  it('follows the newest request even before the last one was published', () => {
    const appearance = appearanceHarness();
    appearance.state().setStyle('corvane');
    appearance.state().setStyle('default');
    vi.advanceTimersToNextFrame();
    expect(root().getAttribute('data-agent-style')).toBe('default');
    expect(appearance.state().styleKey).toBe('default');
  });

  it('builds the widget theme of the current style', () => {
    const appearance = appearanceHarness();
    appearance.state().setStyle('corvane');
    vi.advanceTimersToNextFrame();
    expect(appearance.state().currentStyle).toMatchObject({
      key: 'corvane',
      primary: '#2F6BFF',
      antdTheme: {
        token: { colorPrimary: '#2F6BFF', colorSuccess: '#22C55E', borderRadius: 4, controlHeight: 30, fontSize: 13 },
        components: {
          Card: { borderRadiusLG: 6 },
          Segmented: { itemSelectedBg: '#fff' },
          Table: { headerBg: '#F7F8FA' },
        },
      },
    });
  });
});
