import { CheckOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import type { CSSProperties } from 'react';
import { useStore } from '../../../core/stores';
import { SettingsSection } from '../components/SettingsSection';
import { AsidePanel, TwoColumnPane } from '../components/SettingsPane';
import styles from './AppearanceTab.module.css';

/** Style and theme colour; every choice goes to the appearance store at once, nothing is saved here. */
export default function AppearanceTab() {
  const appearance = useStore('appearance');
  const { styleKey, themeColor, currentStyle, styleOptions, colorPresets } = appearance;
  const aside = (
    <AsidePanel>
      <div className={styles.appearanceEyebrow}>当前外观</div>
      <div className={styles.appearanceStyleName}>{currentStyle.name}</div>
      <div className={styles.appearanceStyleDescription}>{currentStyle.description}</div>
      <div className={styles.appearancePreview} aria-hidden="true">
        <div className={styles.previewBar} />
        <div className={styles.previewRow}>
          <span className={styles.previewPill} />
          <span className={styles.previewLine} />
        </div>
        <div className={styles.previewRow}>
          <span className={styles.previewPill} />
          <span className={styles.previewLine} />
        </div>
        <div className={styles.previewAction} />
      </div>
    </AsidePanel>
  );
  return (
    <TwoColumnPane aside={aside}>
      <SettingsSection title="风格模式" description="切换工作台的视觉密度和控件风格。">
        <div className={styles.styleOptions} role="radiogroup" aria-label="风格模式">
          {styleOptions.map((option) => {
            const active = option.key === styleKey;
            return (
              <button
                key={option.key}
                type="button"
                role="radio"
                aria-checked={active}
                className={active ? `${styles.styleOption} ${styles.styleOptionActive}` : styles.styleOption}
                onClick={() => appearance.setStyle(option.key)}
              >
                <span className={styles.styleOptionName}>{option.name}</span>
                <span className={styles.styleOptionDescription}>{option.description}</span>
                {active ? <CheckOutlined className={styles.styleOptionCheck} /> : null}
              </button>
            );
          })}
        </div>
      </SettingsSection>
      <SettingsSection title="主题色" description="用于主按钮、选中态和关键反馈。">
        <div className={styles.colorPresets}>
          {colorPresets.map((preset) => {
            const active = preset.color.toLowerCase() === themeColor.toLowerCase();
            return (
              <button
                key={preset.color}
                type="button"
                aria-pressed={active}
                className={active ? `${styles.colorPreset} ${styles.colorPresetActive}` : styles.colorPreset}
                onClick={() => appearance.setThemeColor(preset.color)}
              >
                <span className={styles.colorSwatch} style={{ '--swatch-color': preset.color } as CSSProperties} />
                {preset.name}
              </button>
            );
          })}
        </div>
        <div className={styles.customColor}>
          <label className={styles.colorPicker}>
            <input
              type="color"
              aria-label="自定义主题色"
              value={themeColor.toLowerCase()}
              onChange={(event) => appearance.setThemeColor(event.target.value)}
            />
            <span>自定义颜色</span>
          </label>
          <span className={`${styles.colorValue} copyableText`}>{themeColor}</span>
          <Button onClick={appearance.resetThemeColor}>恢复默认色</Button>
        </div>
      </SettingsSection>
    </TwoColumnPane>
  );
}
