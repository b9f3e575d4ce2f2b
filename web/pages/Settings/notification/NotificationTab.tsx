import { Button, Form } from 'antd';
import { useState } from 'react';
import { useExclusiveRun } from '../../../core/widgets';
import { readNoticePreferences, type NoticePreferences } from '../../../notify';
import { SingleColumnPane } from '../components/SettingsPane';
import { SettingsSection } from '../components/SettingsSection';
import { NoticeSwitches } from './components/NoticeSwitches';
import { SoundBlock } from './components/SoundBlock';
import styles from './NotificationTab.module.css';
import { useNoticeSounds } from './useNoticeSounds';
import { useNotifySave } from './useNotifySave';

/** Notice preferences and the three notice sounds. Every change waits for "保存". */
export function NotificationTab() {
  const [form] = Form.useForm<NoticePreferences>();
  const [initialValues] = useState(readNoticePreferences);
  // One step at a time for save, file check and play.
  const exclusive = useExclusiveRun();
  const sounds = useNoticeSounds(exclusive);
  const { saving, save } = useNotifySave(initialValues, exclusive, sounds);

  return (
    <SingleColumnPane>
      <Form form={form} initialValues={initialValues} onFinish={save}>
        <SettingsSection title="通知偏好" description="通知显示与三类提示音分别设置，互不影响。">
          <div className={styles.blocks}>
            <NoticeSwitches saving={saving} />
            <SoundBlock sounds={sounds} saving={saving} />
            <div className={styles.notificationActionBar}>
              <Button type="primary" htmlType="submit" loading={saving} disabled={sounds.working}>
                保存
              </Button>
            </div>
          </div>
        </SettingsSection>
      </Form>
    </SingleColumnPane>
  );
}
