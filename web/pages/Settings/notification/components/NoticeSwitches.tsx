import { BellOutlined, DesktopOutlined } from '@ant-design/icons';
import { Form, Switch } from 'antd';
import { SettingRow } from '../../components/SettingsSection';
import styles from '../NotificationTab.module.css';

/** The desktop notice and queue notice switches, fields of the preferences form. */
export function NoticeSwitches({ saving }: { saving: boolean }) {
  return (
    <div className={styles.rowList}>
      <SettingRow icon={<DesktopOutlined />} title="桌面通知" hint="工作台在后台时仍提示新消息。">
        <Form.Item name="desktop" valuePropName="checked" noStyle>
          <Switch aria-label="桌面通知" disabled={saving} />
        </Form.Item>
      </SettingRow>
      <SettingRow icon={<BellOutlined />} title="进线与排队通知" hint="显示新客户进线、转接和排队通知，不控制提示音。">
        <Form.Item name="queueAlert" valuePropName="checked" noStyle>
          <Switch aria-label="进线与排队通知" disabled={saving} />
        </Form.Item>
      </SettingRow>
    </div>
  );
}
