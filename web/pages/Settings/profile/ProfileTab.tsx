import { LockOutlined, ShopOutlined, UploadOutlined } from '@ant-design/icons';
import { Button, Form, Input, Select, Tag, Tooltip, Upload } from 'antd';
import { useEffect, useState } from 'react';
import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { isOwnerFeatureEnabled } from '../../../core/access';
import { useStore } from '../../../core/stores';
import { UserAvatar } from '../../../core/widgets';
import { AsidePanel, TwoColumnPane } from '../components/SettingsPane';
import { SettingsSection } from '../components/SettingsSection';
import { profileFormOf, type ProfileFormValues } from '../model/profileSave';
import { PasswordDialog } from './PasswordDialog';
import { useProfileActions } from './useProfileActions';
import styles from './ProfileTab.module.css';

const LANGUAGES = [
  { label: '简体中文', value: 'zh-CN' },
  { label: 'English', value: 'en-US' },
];

function MerchantLine({ label, value }: { label: string; value?: string }) {
  const shown = value || '-';
  return (
    <div className={styles.merchantLine}>
      <span className={styles.merchantLabel}>{label}</span>
      <Tooltip title={shown}>
        <span className={`${styles.merchantValue} copyableText`}>{shown}</span>
      </Tooltip>
    </div>
  );
}

/** Who is signed in: avatar, nickname and language, and the password. */
export default function ProfileTab() {
  const session = useStore('session');
  const { agent } = session;
  const [form] = Form.useForm<ProfileFormValues>();
  const [preview, setPreview] = useState(() => resolveAssetUrl(agent?.avatar) ?? '');
  const [passwordOpen, setPasswordOpen] = useState(false);
  const actions = useProfileActions(session);
  const { account, avatar, name, role } = agent ?? {};

  // The session is the source: a change there (a save, another window) refills the form.
  useEffect(() => {
    const values = profileFormOf({ account, avatar, name, role });
    setPreview(values.avatarUrl);
    form.setFieldsValue(values);
  }, [form, account, avatar, name, role]);

  const upload = async (file: Blob) => {
    const url = await actions.uploadAvatar(file);
    if (!url) return;
    setPreview(resolveAssetUrl(url) ?? '');
    form.setFieldValue('avatarUrl', url);
  };

  const shownName = name || '未命名客服';
  const aside = (
    <>
      <AsidePanel>
        <div className={styles.asideLabel}>当前登录</div>
        <div className={styles.identityLine}>
          <UserAvatar size={48} name={name} src={preview || undefined} />
          <div className={styles.identityText}>
            <div className={`${styles.identityName} copyableText`}>{name || '-'}</div>
            <div className={`${styles.identityAccount} copyableText`}>{account || '-'}</div>
          </div>
        </div>
        <Tag bordered={false} className={styles.roleTag}>
          <span className="copyableText">{role || '客服'}</span>
        </Tag>
      </AsidePanel>
      {isOwnerFeatureEnabled(agent) ? (
        <AsidePanel>
          <div className={styles.merchantHead}>
            <span className={styles.merchantTile}>
              <ShopOutlined />
            </span>
            <div className={styles.identityText}>
              <div className={styles.asideLabel}>商户信息</div>
              <Tooltip title={agent?.merchantName || '-'}>
                <div className={`${styles.identityName} copyableText`}>{agent?.merchantName || '-'}</div>
              </Tooltip>
            </div>
          </div>
          <MerchantLine label="企业名称" value={agent?.companyName} />
          <MerchantLine label="商户编号" value={agent?.merchantNo} />
        </AsidePanel>
      ) : null}
    </>
  );

  return (
    <TwoColumnPane aside={aside}>
      <SettingsSection title="客服头像" description="访客端会在分配、转接和客服消息中展示该头像。">
        <div className={styles.avatarPanel}>
          <UserAvatar size={64} name={name} src={preview || undefined} />
          <div className={styles.identityText}>
            <div className={`${styles.identityName} copyableText`}>{shownName}</div>
            <div className={`${styles.identityAccount} copyableText`}>{role || '客服坐席'}</div>
          </div>
          <Upload
            accept="image/*"
            showUploadList={false}
            beforeUpload={(file) => {
              // The upload shows its own failure.
              void upload(file);
              return Upload.LIST_IGNORE;
            }}
          >
            <Button icon={<UploadOutlined />} loading={actions.marker === 'avatar'}>
              上传头像
            </Button>
          </Upload>
        </div>
      </SettingsSection>
      <SettingsSection title="账号资料" description="用于坐席工作台身份展示。">
        <Form
          form={form}
          layout="vertical"
          initialValues={{ lang: 'zh-CN' }}
          // The save shows its own outcome.
          onFinish={() => void actions.saveProfile(form.getFieldsValue(true) as ProfileFormValues)}
        >
          <Form.Item name="avatarUrl" hidden>
            <Input />
          </Form.Item>
          <div className={styles.profileGrid}>
            <Form.Item label="账号" name="account">
              <Input disabled />
            </Form.Item>
            <Form.Item label="昵称" name="name">
              <Input placeholder="请输入昵称" />
            </Form.Item>
            <Form.Item label="角色" name="role">
              <Input disabled />
            </Form.Item>
            <Form.Item label="语言" name="lang">
              <Select options={LANGUAGES} />
            </Form.Item>
          </div>
          <div className={styles.profileActionBar}>
            <Button type="primary" htmlType="submit" loading={actions.marker === 'profile'}>
              保存
            </Button>
            <Button icon={<LockOutlined />} onClick={() => setPasswordOpen(true)}>
              修改密码
            </Button>
          </div>
        </Form>
      </SettingsSection>
      <PasswordDialog
        open={passwordOpen}
        saving={actions.marker === 'password'}
        onSubmit={actions.changePassword}
        onClose={() => setPasswordOpen(false)}
      />
    </TwoColumnPane>
  );
}
