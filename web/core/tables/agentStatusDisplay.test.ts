// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { agentStatusDisplay } from './agentStatusDisplay';

describe('agentStatusDisplay', () => {
  it.each<[unknown, string, string, string]>([
    ['online', '在线', '#31D0AA', 'success'],
    ['busy', '忙碌', '#FF9500', 'warning'],
    [' Away ', '离开', '#FF3B30', 'default'],
    ['offline', '离线', '#9CA3AF', 'default'],
    ['training', 'training', '#9CA3AF', 'default'],
    ['', '未知', '#9CA3AF', 'default'],
    [undefined, '未知', '#9CA3AF', 'default'],
    ['toString', 'toString', '#9CA3AF', 'default'],
  ])('%j shows %s in %s with a %s dot', (status, text, color, dot) => {
    expect(agentStatusDisplay(status)).toEqual({ text, color, dot });
  });
});
