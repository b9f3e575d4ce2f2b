import { CheckOutlined } from '@ant-design/icons';
import { Segmented, Tooltip } from 'antd';
import type { AppearanceSnapshot } from '../../core/appearance';
import styles from './ThemePanel.module.css';

/** Style and theme colour, applied at once. */
export function ThemePanel({ appearance }: { appearance: AppearanceSnapshot }) {
  const { styleKey, styleOptions, colorPresets, themeColor, setStyle, setThemeColor } = appearance;
  return (
    <div className={styles.themePanel}>
      <div className={styles.themePanelLabel}>界面风格</div>
      <Segmented
        block
        value={styleKey}
        options={styleOptions.map((option) => ({ label: option.name, value: option.key }))}
        onChange={(value) => setStyle(String(value))}
      />
      <div className={styles.themePanelLabel}>主题色</div>
      <div className={styles.themeSwatches}>
        {colorPresets.map((preset) => {
          const active = preset.color.toUpperCase() === themeColor.toUpperCase();
          return (
            <Tooltip key={preset.color} title={preset.name}>
              <button
                type="button"
                className={active ? `${styles.themeSwatch} ${styles.themeSwatchActive}` : styles.themeSwatch}
                style={{ background: preset.color }}
                aria-label={preset.name}
                aria-pressed={active}
                onClick={() => setThemeColor(preset.color)}
              >
                {active ? <CheckOutlined /> : null}
              </button>
            </Tooltip>
          );
        })}
      </div>
      <label className={styles.themeCustom}>
        <input
          type="color"
          aria-label="自定义主题色"
          value={themeColor.toLowerCase()}
          onChange={(event) => setThemeColor(event.target.value)}
        />
        <span>自定义颜色</span>
        <strong className="copyableText">{themeColor}</strong>
      </label>
    </div>
  );
}
