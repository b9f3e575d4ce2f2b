// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { appearanceVariables } from './appearanceVariables';
import { contrastRatio, mixColor, normalizeHexColor, withAlpha } from './colorMath';

const property = (key: 'default' | 'corvane', primary: string, name: string) => {
  const { bars, theme } = appearanceVariables(key, primary);
  return [...bars, ...theme].find(([entry]) => entry === name)?.[1];
};

describe('colour maths', () => {
  it.each([
    ['#abc', '#AABBCC'],
    [' #0a84ff ', '#0A84FF'],
    ['0A84FF', 'fallback'],
    ['blue', 'fallback'],
    ['rgb(1, 2, 3)', 'fallback'],
    ['', 'fallback'],
    [undefined, 'fallback'],
  ])('normalises %s to %s', (value, expected) => {
    expect(normalizeHexColor(value, 'fallback')).toBe(expected);
  });

  it.each([
    ['#0A84FF', '#000000', 0.12, '#0974E0'],
    ['#0A84FF', '#FFFFFF', 0.88, '#E2F0FF'],
    // 25 × 0.18 is 4.5 exactly: half rounds up even where binary arithmetic gives 4.4999…
    ['#000000', '#191919', 0.18, '#050505'],
  ])('mixes %s towards %s by %s', (a, b, t, expected) => {
    expect(mixColor(a, b, t)).toBe(expected);
  });

  it('writes alpha as a plain decimal', () => {
    expect(withAlpha('#0A84FF', 0.08)).toBe('rgba(10, 132, 255, 0.08)');
  });

  it('measures the WCAG contrast', () => {
    expect(contrastRatio('#FFFFFF', '#000000')).toBeCloseTo(21, 5);
    expect(Math.min(contrastRatio('#FFFFFF', '#0864C2'), contrastRatio('#FFFFFF', '#0A84FF'))).toBeCloseTo(3.65, 2);
    expect(Math.min(contrastRatio('#111827', '#0864C2'), contrastRatio('#111827', '#0A84FF'))).toBeCloseTo(3.05, 2);
  });
});

describe('derived properties', () => {
  it.each<['default' | 'corvane', string, string, string]>([
    ['default', '#0A84FF', '--agent-primary-hover', '#0974E0'],
    ['default', '#0A84FF', '--agent-primary-deep', '#0864C2'],
    ['default', '#0A84FF', '--agent-logo-primary-soft', '#369AFF'],
    ['default', '#0A84FF', '--agent-primary-soft', 'rgba(10, 132, 255, 0.08)'],
    ['default', '#0A84FF', '--agent-bg-start', '#F5FAFF'],
    ['default', '#0A84FF', '--agent-windows-titlebar-fg', '#FFFFFF'],
    ['default', '#0A84FF', '--agent-windows-titlebar-success', '#FFFFFF'],
    ['default', '#0A84FF', '--agent-windows-titlebar-danger', '#FFFFFF'],
    ['corvane', '#2F6BFF', '--agent-primary-deep', '#2451C2'],
    ['corvane', '#2F6BFF', '--agent-nav-active-line', '#A8C1FF'],
    ['corvane', '#2F6BFF', '--agent-logo-accent-soft', '#FFA438'],
    ['corvane', '#2F6BFF', '--agent-logo-accent-deep', '#DB7700'],
    ['corvane', '#2F6BFF', '--agent-windows-titlebar-fg', '#FFFFFF'],
    ['default', '#22C55E', '--agent-windows-titlebar-fg', '#111827'],
    ['default', '#22C55E', '--agent-windows-titlebar-warning', '#111827'],
    ['default', '#1C1C1C', '--agent-windows-titlebar-fg', '#FFFFFF'],
    ['default', '#1C1C1C', '--agent-windows-titlebar-success', '#12B76A'],
    ['default', '#1C1C1C', '--agent-windows-titlebar-warning', '#F79009'],
    ['default', '#1C1C1C', '--agent-windows-titlebar-danger', '#F04438'],
  ])('%s in %s: %s is %s', (key, primary, name, expected) => {
    expect(property(key, primary, name)).toBe(expected);
  });

  it.each([
    ['default', '#0A84FF', '#E2F0FF'],
    ['corvane', '#2F6BFF', '#F9FBFF'],
  ] as const)('title bar of %s in %s is %s', (key, primary, expected) => {
    expect(appearanceVariables(key, primary).titleBarColor).toBe(expected);
  });

  it('writes 46 properties', () => {
    const { bars, theme } = appearanceVariables('default', '#0A84FF');
    expect(new Set([...bars, ...theme].map(([name]) => name)).size).toBe(46);
  });
});
