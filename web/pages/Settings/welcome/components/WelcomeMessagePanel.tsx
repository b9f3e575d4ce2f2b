import { EyeOutlined, PlusOutlined, TeamOutlined } from '@ant-design/icons';
import { Alert, App, Button, Skeleton } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { ApiClient } from '../../../../core/api/client';
import { failureMessage } from '../../../../core/widgets';
import {
  createWelcomeMessage,
  maxWelcomeMessages,
  modeRecordOf,
  prepareWelcomeMessages,
  removeWelcomeMessage,
  welcomeRecordOf,
  type WelcomeMessage,
  type WelcomeMessageSettings,
} from '../model/welcomeMessages';
import { SettingsSection } from '../../components/SettingsSection';
import styles from '../WelcomeTab.module.css';
import { WelcomeMessageCard } from './WelcomeMessageCard';
import { WelcomePreview } from './WelcomePreview';

/** The welcome messages of one reception style: which ones are in force, and the personal list. */
export function WelcomeMessagePanel({ styleId }: { styleId: string }) {
  const { message } = App.useApp();
  const [record, setRecord] = useState<WelcomeMessageSettings>();
  const [list, setList] = useState<WelcomeMessage[]>([]);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState('');
  const [reload, setReload] = useState(0);
  const [saving, setSaving] = useState(false);
  const [switching, setSwitching] = useState(false);
  const [wantPersonal, setWantPersonal] = useState(false);
  const [preview, setPreview] = useState<WelcomeMessage[]>();
  const [uploadingIds, setUploadingIds] = useState<ReadonlySet<string>>(new Set());
  // Save and mode switch never overlap.
  const busyRef = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    let live = true;
    setLoading(true);
    setLoadError('');
    ApiClient.getWelcomeMessages(styleId)
      .then((result) => {
        if (!live) return;
        const loaded = welcomeRecordOf(result.data, styleId);
        setRecord(loaded);
        setList(loaded.messages);
      })
      .catch((error: unknown) => {
        if (live) setLoadError(failureMessage(error, '欢迎语加载失败，请重试'));
      })
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [styleId, reload]);

  const uploading = uploadingIds.size > 0;
  const busy = saving || switching || uploading;

  const prepared = (): WelcomeMessage[] | undefined => {
    try {
      return prepareWelcomeMessages(list);
    } catch (error) {
      void message.error(failureMessage(error, '欢迎语内容无效'));
      return undefined;
    }
  };

  // One step at a time. Each work below shows its own failure, so the steps drop the run.
  const exclusive = async (mark: (on: boolean) => void, work: () => Promise<void>) => {
    busyRef.current = true;
    mark(true);
    try {
      await work();
    } finally {
      busyRef.current = false;
      if (mounted.current) mark(false);
    }
  };
  const refused = () => busyRef.current || uploading || loading || !record;

  const save = () => {
    if (refused()) return;
    const messages = prepared();
    if (!messages) return;
    // The save shows its own outcome.
    void exclusive(setSaving, async () => {
      try {
        const saved = welcomeRecordOf((await ApiClient.saveWelcomeMessages(styleId, messages)).data, styleId);
        if (!mounted.current) return;
        setRecord(saved);
        setList(saved.messages);
        setWantPersonal(false);
        void message.success(saved.usingMerchantDefault ? '已使用团队统一欢迎语' : '欢迎语已保存');
      } catch (error) {
        if (mounted.current) void message.error(failureMessage(error, '欢迎语保存失败，请重试'));
      }
    });
  };

  const switchMode = () => {
    if (refused() || !record) return;
    const target = !record.usingMerchantDefault;
    if (!target && record.messages.length === 0) return;
    // The switch shows its own outcome.
    void exclusive(setSwitching, async () => {
      try {
        const answer = await ApiClient.setWelcomeMessageMode(styleId, target);
        const switched = modeRecordOf(answer.data, styleId, target);
        if (!mounted.current) return;
        setRecord(switched);
        setWantPersonal(false);
        setPreview(undefined);
        void message.success(target ? '已使用团队统一欢迎语' : '已使用个人欢迎语');
      } catch (error) {
        if (mounted.current) void message.error(failureMessage(error, '欢迎语来源切换失败，请重试'));
      }
    });
  };

  const openPreview = () => {
    const messages = prepared();
    if (messages) setPreview(messages);
  };

  const patch = (id: string, fields: Partial<WelcomeMessage>) =>
    setList((current) => current.map((item) => (item.id === id ? { ...item, ...fields } : item)));
  const markUploading = (id: string, on: boolean) =>
    setUploadingIds((current) => {
      if (current.has(id) === on) return current;
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  const merchantView = record?.usingMerchantDefault === true && !wantPersonal;
  const hasPersonal = (record?.messages.length ?? 0) > 0;

  const description = (
    <>
      <div>
        {merchantView
          ? '欢迎语由商户后台统一维护，接通访客后按当前接待风格发送。'
          : '个人欢迎语最多 4 条，保存后使用个人内容。切换为团队统一欢迎语时，个人内容会保留。'}
      </div>
      <div>第三方平台会按支持的格式发送文字和图片，实际发送条数和时间受平台限制。</div>
    </>
  );
  const status = record ? (
    <span className={styles.panelStatus}>
      {record.usingMerchantDefault ? '当前使用团队统一欢迎语' : `已设置 ${record.messages.length} 条个人欢迎语`}
    </span>
  ) : null;

  let body;
  if (loading) body = <Skeleton active title={false} paragraph={{ rows: 5 }} />;
  else if (loadError) {
    body = (
      <Alert
        type="error"
        showIcon
        message={loadError}
        action={
          <Button size="small" onClick={() => setReload((count) => count + 1)}>
            重新加载
          </Button>
        }
      />
    );
  } else if (merchantView) {
    body = (
      <div className={styles.statusBox}>
        <TeamOutlined className={styles.statusIcon} />
        <div className={styles.statusText}>
          <div className={styles.cardTitle}>已启用团队统一欢迎语</div>
          <div className={styles.hint}>当前接待使用商户后台的欢迎语设置。</div>
          <div className={styles.hint}>
            {hasPersonal ? '你的个人欢迎语已保留，切回后可继续使用和编辑。' : '你也可以设置自己的欢迎语，保存后启用。'}
          </div>
        </div>
        <Button
          type="primary"
          loading={switching}
          disabled={busy}
          onClick={hasPersonal ? switchMode : () => setWantPersonal(true)}
        >
          {hasPersonal ? '使用个人欢迎语' : '设置个人欢迎语'}
        </Button>
      </div>
    );
  } else {
    body = (
      <>
        {list.length === 0 ? (
          <div className={styles.hint}>尚未设置个人欢迎语，接通访客后将使用团队统一欢迎语。</div>
        ) : (
          <div className={styles.cardList}>
            {list.map((item, index) => (
              <WelcomeMessageCard
                key={item.id}
                message={item}
                index={index}
                busy={busy}
                editorDisabled={saving || switching}
                onContentChange={(id, content) => patch(id, { content })}
                onDelayChange={(id, delaySeconds) => patch(id, { delaySeconds })}
                onDelete={(id) => setList((current) => removeWelcomeMessage(current, id))}
                onUploadingChange={markUploading}
              />
            ))}
          </div>
        )}
        <Button
          type="dashed"
          block
          icon={<PlusOutlined />}
          disabled={busy || list.length >= maxWelcomeMessages}
          onClick={() => setList((current) => [...current, createWelcomeMessage(current.length)])}
        >
          {`添加欢迎语（${list.length}/${maxWelcomeMessages}）`}
        </Button>
        <div className={styles.actions}>
          <Button type="primary" loading={saving} disabled={switching || uploading} onClick={save}>
            保存欢迎语
          </Button>
          <Button icon={<EyeOutlined />} disabled={busy || list.length === 0} onClick={openPreview}>
            预览
          </Button>
          <Button
            loading={switching}
            disabled={saving || uploading || !record}
            onClick={record?.usingMerchantDefault ? () => setWantPersonal(false) : switchMode}
          >
            {record?.usingMerchantDefault ? '返回团队欢迎语' : '使用团队统一欢迎语'}
          </Button>
          {uploading ? <span className={styles.hint}>图片上传中，请稍候</span> : null}
        </div>
      </>
    );
  }

  return (
    <SettingsSection title={merchantView ? '团队统一欢迎语' : '我的欢迎语'} description={description} extra={status}>
      <div className={styles.panelBody}>{body}</div>
      <WelcomePreview messages={preview} onClose={() => setPreview(undefined)} />
    </SettingsSection>
  );
}
