import { CheckOutlined, CloseOutlined, EditOutlined, MailOutlined, PhoneOutlined } from '@ant-design/icons';
import { Badge, Button, Input, Space, Tooltip, Typography } from 'antd';
import { useEffect, useState } from 'react';
import { NameText, VisitorAvatar } from '../../../core/widgets';
import type { PresenceView } from '../../../core/visitors/visitorPresence';
import type { DodavaviProfile } from '../profile/profileTypes';
import styles from './DetailPanel.module.css';

interface ProfileHeaderProps {
  profile: DodavaviProfile;
  vip: boolean;
  muted: boolean;
  presence: PresenceView;
  onNameChange?(name: string): Promise<boolean>;
  onViewTrail?(): void;
  onAction?(kind: 'email' | 'phone'): void;
}

/** Avatar, name with its inline editor, company, presence line and the two contact buttons. */
export function ProfileHeader({
  profile,
  vip,
  muted,
  presence,
  onNameChange,
  onViewTrail,
  onAction,
}: ProfileHeaderProps) {
  const name = profile.name ?? '';
  const [editing, setEditing] = useState(false);
  const [edited, setEdited] = useState(name);
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (!editing) setEdited(name);
  }, [name, editing]);
  const trimmed = edited.trim();

  // Never rejects: a failed save leaves the name open for another try.
  const save = async () => {
    if (!trimmed || !onNameChange || saving) return;
    if (trimmed === name) return setEditing(false);
    setSaving(true);
    const saved = await onNameChange(trimmed).catch(() => false);
    setSaving(false);
    if (saved) setEditing(false);
  };

  return (
    <div className={styles.profileHeader}>
      <VisitorAvatar
        size={56}
        name={name}
        vip={vip}
        src={profile.avatarUrl}
        identity={profile}
        channel={profile.avatarChannel}
        muted={muted}
      />
      <div className={styles.profileHeaderMain}>
        {editing ? (
          <Space.Compact size="small">
            <Input
              autoFocus
              size="small"
              maxLength={64}
              placeholder="输入用户名"
              aria-label="输入用户名"
              value={edited}
              onChange={(event) => setEdited(event.target.value)}
              // The save keeps its own failure; both handlers here drop it.
              onPressEnter={() => void save()}
            />
            <Button
              size="small"
              aria-label="保存用户名"
              icon={<CheckOutlined />}
              loading={saving}
              disabled={!trimmed || trimmed === name}
              onClick={() => void save()}
            />
            <Button
              size="small"
              aria-label="取消修改用户名"
              icon={<CloseOutlined />}
              disabled={saving}
              onClick={() => {
                setEdited(name);
                setEditing(false);
              }}
            />
          </Space.Compact>
        ) : (
          <div className={styles.nameRow}>
            <Typography.Text strong copyable={{ text: name }} className={styles.name}>
              <NameText text={name} />
            </Typography.Text>
            {onNameChange && (
              <Tooltip title="修改用户名">
                <Button
                  type="text"
                  size="small"
                  aria-label="修改用户名"
                  icon={<EditOutlined />}
                  onClick={() => setEditing(true)}
                />
              </Tooltip>
            )}
          </div>
        )}
        {profile.company && <div className={styles.company}>{profile.company}</div>}
        <Tooltip title="查看访客轨迹">
          <Button
            type="text"
            size="small"
            className={styles.presence}
            aria-label="查看访客轨迹"
            aria-haspopup="dialog"
            onClick={onViewTrail}
          >
            <Badge status={presence.badgeStatus} text={presence.label} />
          </Button>
        </Tooltip>
        <Space size={8}>
          <Button size="small" icon={<MailOutlined />} onClick={() => onAction?.('email')}>
            邮件
          </Button>
          <Button size="small" icon={<PhoneOutlined />} onClick={() => onAction?.('phone')}>
            电话
          </Button>
        </Space>
      </div>
    </div>
  );
}
