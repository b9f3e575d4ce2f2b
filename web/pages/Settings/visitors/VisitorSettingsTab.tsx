import { ReloadOutlined, SettingOutlined } from '@ant-design/icons';
import { Alert, Button, Skeleton, Switch } from 'antd';
import { IDENTITY_MODE_TERMS } from '../model/visitorSettings';
import { useVisitorSettings } from './useVisitorSettings';
import { VisitorIdentityPreview } from './VisitorIdentityPreview';
import styles from './VisitorSettingsTab.module.css';

/** Owners only: how visitors without a real identity appear, for every reception style at once. */
export default function VisitorSettingsTab() {
  const settings = useVisitorSettings();
  const { enabled, saving } = settings;
  if (settings.loading) return <Skeleton active paragraph={{ rows: 8 }} title={false} />;
  if (settings.loadError) {
    return (
      <Alert
        type="error"
        showIcon
        message={settings.loadError}
        action={
          <Button size="small" icon={<ReloadOutlined />} onClick={settings.reload}>
            重新加载
          </Button>
        }
      />
    );
  }
  return (
    <div className={styles.visitorSettingsLayout}>
      <section className={styles.visitorSettingsPanel} aria-label="访客默认资料设置">
        <div className={styles.visitorSettingsHeading}>
          <SettingOutlined />
          <span>默认头像与名称</span>
        </div>
        <div className={styles.visitorSettingsDescription}>统一设置本商户所有风格下访客的默认头像与名称。</div>
        <div className={styles.switchRow}>
          <label htmlFor="random-visitor-identity">随机头像与昵称</label>
          <Switch
            id="random-visitor-identity"
            aria-label="随机头像与昵称"
            checked={enabled}
            disabled={saving}
            onChange={settings.setEnabled}
          />
        </div>
        <dl className={styles.modeList} aria-live="polite">
          {IDENTITY_MODE_TERMS.map(({ term, on, off }) => (
            <div key={term} className={styles.modeItem}>
              <dt>{term}</dt>
              <dd>{enabled ? on : off}</dd>
            </div>
          ))}
        </dl>
        <div className={styles.visitorSettingsHelp}>渠道真实头像、昵称及人工修改的资料保持不变。</div>
        {settings.saveError ? <Alert type="error" showIcon message={settings.saveError} /> : null}
        <div>
          {/* The save shows its own outcome. */}
          <Button type="primary" icon={<SettingOutlined />} loading={saving} onClick={() => void settings.save()}>
            保存修改
          </Button>
        </div>
      </section>
      <VisitorIdentityPreview random={enabled} />
    </div>
  );
}
