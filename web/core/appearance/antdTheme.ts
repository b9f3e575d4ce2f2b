import type { ThemeConfig } from 'antd';
import { styleOption, type StyleKey } from './appearanceStyles';

/** The widget theme of a style in its colour, for Ant Design's configuration provider. */
export function buildAntdTheme(key: StyleKey, themeColor: string): ThemeConfig {
  const { accent, warning, borderRadius } = styleOption(key);
  const classic = key === 'corvane';
  return {
    token: {
      colorPrimary: themeColor,
      colorInfo: themeColor,
      colorSuccess: classic ? '#22C55E' : accent,
      colorWarning: warning,
      borderRadius,
      fontSize: 13,
      controlHeight: classic ? 30 : 32,
    },
    components: {
      Button: { borderRadius },
      Card: { borderRadiusLG: borderRadius + 2 },
      ...(classic ? { Segmented: { itemSelectedBg: '#fff' }, Table: { headerBg: '#F7F8FA' } } : {}),
    },
  };
}
