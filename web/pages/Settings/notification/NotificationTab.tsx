import { BellOutlined, DesktopOutlined } from '@ant-design/icons';
import { App, Button, Form, Switch } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { ApiClient } from '../../../core/api/client';
import type { NoticeSoundKind } from '../../../core/desktopPort/bridgeTypes';
import { failureMessage, runAction } from '../../../core/widgets';
import {
  previewNoticeSoundFile,
  readCustomNoticeSoundNames,
  readNoticePreferences,
  readNoticeSoundSelections,
  requestBrowserNotificationPermission,
  saveCustomNoticeSound,
  saveNoticePreferences,
  setNoticeSoundSelection,
  testNoticeSound,
  validateNoticeSoundFile,
  type NoticePreferences,
} from '../../../notify';
import { SingleColumnPane } from '../components/SettingsPane';
import { SettingRow, SettingsSection } from '../components/SettingsSection';
import { SOUND_ROWS, SoundRow } from './components/SoundRow';
import { NOTIFY_MISMATCH, notifyAnswerMatches, notifyBody } from './model/notifyAnswer';
import {
  chooseSelection,
  commitStep,
  pendingSoundsFrom,
  pickCustomFile,
  shownSelection,
  type PendingSounds,
} from './model/pendingSounds';
import styles from './NotificationTab.module.css';

const storedSounds = () => pendingSoundsFrom(readNoticeSoundSelections(), readCustomNoticeSoundNames());

/** Stores the changed kinds in the order they were changed; the first failure stops the rest. */
async function commitSounds(pending: PendingSounds): Promise<void> {
  for (const kind of pending.changed) {
    const step = commitStep(pending, kind);
    if (step.file) {
      const { selectionError } = await saveCustomNoticeSound(kind, step.file);
      if (selectionError) throw new Error(selectionError);
    }
    setNoticeSoundSelection(kind, step.selection);
  }
}

/**
 * Notice preferences and the three notice sounds. Every change waits for "保存": the server
 * takes the preferences first, and only then are sounds and switches stored on this device.
 */
export function NotificationTab() {
  const { message } = App.useApp();
  const [form] = Form.useForm<NoticePreferences>();
  const [initialValues] = useState(readNoticePreferences);
  const [pending, setPending] = useState(storedSounds);
  const pendingRef = useRef(pending);
  pendingRef.current = pending;
  const [saving, setSaving] = useState(false);
  const [checkingKind, setCheckingKind] = useState<NoticeSoundKind>();
  const [playingKind, setPlayingKind] = useState<NoticeSoundKind>();
  // One flag for save, file check and play: at most one of them runs.
  const busy = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // One step at a time. Each work below shows its own failure, so the steps drop the run.
  const runExclusive = async (start: () => void, work: () => Promise<void>, end: () => void) => {
    if (busy.current) return;
    busy.current = true;
    start();
    try {
      await work();
    } finally {
      busy.current = false;
      if (mounted.current) end();
    }
  };

  const choose = (kind: NoticeSoundKind, selection: string) => {
    if (busy.current) return;
    try {
      setPending(chooseSelection(pendingRef.current, kind, selection));
    } catch (error) {
      void message.error(failureMessage(error, '不支持的提示音选项'));
    }
  };

  // The check shows its own failure.
  const pickFile = (kind: NoticeSoundKind, file: File) =>
    void runExclusive(
      () => setCheckingKind(kind),
      async () => {
        try {
          await validateNoticeSoundFile(file);
          if (mounted.current) setPending((current) => pickCustomFile(current, kind, file));
        } catch (error) {
          void message.error(failureMessage(error, '提示音上传失败'));
        }
      },
      () => setCheckingKind(undefined),
    );

  // The playing shows its own failure.
  const play = (kind: NoticeSoundKind) =>
    void runExclusive(
      () => setPlayingKind(kind),
      async () => {
        const current = pendingRef.current;
        const selection = shownSelection(current, kind);
        const file = current.files[kind];
        try {
          if (selection === 'custom' && file) await previewNoticeSoundFile(file);
          else await testNoticeSound(kind, selection);
        } catch (error) {
          void message.error(failureMessage(error, '提示音播放失败'));
        }
      },
      () => setPlayingKind(undefined),
    );

  // The save shows its own outcome.
  const save = (values: NoticePreferences) =>
    void runExclusive(
      () => setSaving(true),
      async () => {
        const body = notifyBody({ ...initialValues, ...values });
        // The settings are saved whatever the answer to the permission.
        if (body.desktop !== false) void requestBrowserNotificationPermission();
        const result = await runAction(ApiClient.saveSettings('notify', { ...body }), { success: false });
        if (!result) return;
        if (!notifyAnswerMatches(body, result.data)) {
          void message.error(NOTIFY_MISMATCH);
          return;
        }
        try {
          await commitSounds(pendingRef.current);
          saveNoticePreferences(body, { requirePersistence: true });
        } catch (error) {
          void message.error(`当前设备通知设置未全部保存：${failureMessage(error, '请重试')}`);
          return;
        }
        if (!mounted.current) return;
        setPending(storedSounds());
        void message.success(result.message || '操作成功');
      },
      () => setSaving(false),
    );

  const working = checkingKind !== undefined || playingKind !== undefined;
  return (
    <SingleColumnPane>
      <Form form={form} initialValues={initialValues} onFinish={save}>
        <SettingsSection title="通知偏好" description="通知显示与三类提示音分别设置，互不影响。">
          <div className={styles.blocks}>
            <div className={styles.rowList}>
              <SettingRow icon={<DesktopOutlined />} title="桌面通知" hint="工作台在后台时仍提示新消息。">
                <Form.Item name="desktop" valuePropName="checked" noStyle>
                  <Switch aria-label="桌面通知" disabled={saving} />
                </Form.Item>
              </SettingRow>
              <SettingRow
                icon={<BellOutlined />}
                title="进线与排队通知"
                hint="显示新客户进线、转接和排队通知，不控制提示音。"
              >
                <Form.Item name="queueAlert" valuePropName="checked" noStyle>
                  <Switch aria-label="进线与排队通知" disabled={saving} />
                </Form.Item>
              </SettingRow>
            </div>
            <div className={styles.soundBlock}>
              <div className={styles.soundHead}>
                <div className={styles.soundBlockTitle}>分类提示音</div>
                <div className={styles.hint}>
                  三类声音独立开关，关闭一种不影响其他提醒。 开关、选音、上传与恢复默认均点击下方「保存」后生效；支持
                  MP3 / WAV（最大 2MB），保存前及关闭后仍可试听。
                </div>
              </div>
              <div className={styles.rowList}>
                {SOUND_ROWS.map((spec) => (
                  <SoundRow
                    key={spec.kind}
                    spec={spec}
                    pending={pending}
                    saving={saving}
                    working={working}
                    checking={checkingKind === spec.kind}
                    playing={playingKind === spec.kind}
                    onChoose={choose}
                    onPlay={play}
                    onPickFile={pickFile}
                  />
                ))}
              </div>
            </div>
            <div className={styles.actionBar}>
              <Button type="primary" htmlType="submit" loading={saving} disabled={working}>
                保存
              </Button>
            </div>
          </div>
        </SettingsSection>
      </Form>
    </SingleColumnPane>
  );
}
