import { Card, Tabs } from 'antd';
import { isOwnerFeatureEnabled } from '../../core/access';
import { useStore } from '../../core/stores';
import { PageBody, PageFrame, PageHeader } from '../../core/widgets';
import { settingsSubtitle, settingsTabItems } from './settingsTabs';
import styles from './Settings.module.css';

/** The agent's own settings, one tab per area; the visitor tab for owners only. */
export default function Settings() {
  const { agent, isLogged } = useStore('session');
  const owner = isLogged && isOwnerFeatureEnabled(agent);
  const identityKey = `${agent?.merchantId ?? ''}:${agent?.id ?? ''}`;
  return (
    <PageFrame>
      <PageHeader title="个人设置" subtitle={settingsSubtitle(owner)} />
      <PageBody>
        <Card className={styles.settingsCard}>
          <Tabs
            className={styles.settingsTabs}
            defaultActiveKey="appearance"
            tabBarGutter={28}
            items={settingsTabItems({ owner, identityKey })}
          />
        </Card>
      </PageBody>
    </PageFrame>
  );
}
