import { SoundOutlined, UploadOutlined } from '@ant-design/icons';
import { Button, Form, Select, Switch, Tooltip, Upload } from 'antd';
import type { ReactNode } from 'react';
import type { NoticeSoundKind } from '../../../../core/desktopPort/bridgeTypes';
import { noticeSoundPresets } from '../../../../notify';
import { SettingRow } from '../../components/SettingsSection';
import { customOption, shownSelection, type PendingSounds } from '../model/pendingSounds';
import styles from '../NotificationTab.module.css';

export interface SoundRowSpec {
  kind: NoticeSoundKind;
  field: 'newVisitorSound' | 'messageSound' | 'queueSound';
  title: string;
  description: string;
}

export const SOUND_ROWS: readonly SoundRowSpec[] = [
  {
    kind: 'newVisitor',
    field: 'newVisitorSound',
    title: '新客户进线',
    description: '新会话分配或转接给你时播放，仅浏览网页不提示。',
  },
  {
    kind: 'message',
    field: 'messageSound',
    title: '客户消息',
    description: '收到客户新消息时播放，正在查看该会话也会提示；自己发送不提示。',
  },
  { kind: 'queue', field: 'queueSound', title: '进入排队', description: '新访客进入排队等待接入时播放。' },
];

const SOUND_ACCEPT = '.mp3,audio/mpeg,audio/mp3,.wav,audio/wav,audio/x-wav';

export interface SoundRowProps {
  spec: SoundRowSpec;
  pending: PendingSounds;
  saving: boolean;
  /** A file check or a play runs (of any row). */
  working: boolean;
  checking: boolean;
  playing: boolean;
  onChoose(kind: NoticeSoundKind, selection: string): void;
  onPlay(kind: NoticeSoundKind): void;
  onPickFile(kind: NoticeSoundKind, file: File): void;
}

/** One sound kind: its switch, its preset or custom sound, play, upload and back to the default. */
export function SoundRow({ spec, pending, saving, working, checking, playing, ...actions }: SoundRowProps) {
  const { kind, title } = spec;
  const shown = shownSelection(pending, kind);
  const custom = customOption(pending, kind);
  const locked = saving || working;
  const options: { value: string; label: ReactNode }[] = noticeSoundPresets[kind].map((preset) => ({
    value: preset.id,
    label: preset.label,
  }));
  if (custom) {
    options.push({
      value: 'custom',
      label: (
        <Tooltip title={custom.tooltip}>
          <span>{custom.label}</span>
        </Tooltip>
      ),
    });
  }
  return (
    <SettingRow
      className={styles.soundRow}
      title={
        <span className={styles.soundTitle}>
          {title}提示音
          <Form.Item name={spec.field} valuePropName="checked" noStyle>
            <Switch
              size="small"
              checkedChildren="开"
              unCheckedChildren="关"
              aria-label={`${title}提示音开关`}
              disabled={saving}
            />
          </Form.Item>
        </span>
      }
      hint={spec.description}
    >
      <div className={styles.soundActions}>
        <Select
          size="small"
          className={styles.soundSelect}
          aria-label={`${title}提示音`}
          value={shown}
          options={options}
          disabled={locked}
          onChange={(value: string) => actions.onChoose(kind, value)}
        />
        <Button
          size="small"
          icon={<SoundOutlined />}
          loading={playing}
          disabled={locked && !playing}
          onClick={() => actions.onPlay(kind)}
        >
          试听
        </Button>
        <Upload
          accept={SOUND_ACCEPT}
          maxCount={1}
          showUploadList={false}
          disabled={locked}
          beforeUpload={(file) => {
            actions.onPickFile(kind, file);
            return false;
          }}
        >
          <Button size="small" icon={<UploadOutlined />} loading={checking} disabled={locked && !checking}>
            上传音频
          </Button>
        </Upload>
        {shown !== 'default' ? (
          <Button type="link" size="small" disabled={locked} onClick={() => actions.onChoose(kind, 'default')}>
            恢复默认
          </Button>
        ) : null}
      </div>
    </SettingRow>
  );
}
