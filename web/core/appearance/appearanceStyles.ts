export type StyleKey = 'default' | 'corvane';

export interface StyleOption {
  key: StyleKey;
  name: string;
  description: string;
  defaultPrimary: string;
  /** The colour in use; equal to defaultPrimary in the tables, the store's currentStyle carries the chosen one. */
  primary: string;
  accent: string;
  warning: string;
  borderRadius: number;
}

export interface ColorPreset {
  name: string;
  color: string;
}

export const STYLE_OPTIONS: readonly StyleOption[] = [
  {
    key: 'default',
    name: '默认风格',
    description: '清爽客服工作台',
    defaultPrimary: '#0A84FF',
    primary: '#0A84FF',
    accent: '#31D0AA',
    warning: '#FF9500',
    borderRadius: 10,
  },
  {
    key: 'corvane',
    name: '经典风格',
    description: 'corvane蓝白 PC 工作台风格',
    defaultPrimary: '#2F6BFF',
    primary: '#2F6BFF',
    accent: '#FF8A00',
    warning: '#FF8A00',
    borderRadius: 4,
  },
];

export const COLOR_PRESETS: readonly ColorPreset[] = [
  { name: '科技蓝', color: '#0A84FF' },
  { name: '经典蓝', color: '#2F6BFF' },
  { name: '朱砂红', color: '#E1251B' },
  { name: '活力橙', color: '#FA8C16' },
  { name: '松石青', color: '#13C2C2' },
  { name: '商务紫', color: '#722ED1' },
  { name: '生机绿', color: '#22C55E' },
  { name: '经典黑', color: '#1C1C1C' },
];

// "brisel" is the older name of the default style.
const STYLE_ALIASES: Readonly<Record<string, StyleKey>> = { brisel: 'default', default: 'default', corvane: 'corvane' };

export function resolveStyleKey(value: unknown): StyleKey {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(STYLE_ALIASES, value)
    ? STYLE_ALIASES[value]!
    : 'default';
}

export function styleOption(key: StyleKey): StyleOption {
  return STYLE_OPTIONS.find((option) => option.key === key) ?? STYLE_OPTIONS[0]!;
}
