import { App } from 'antd';
import { useState } from 'react';
import { ApiClient } from '../../../../core/api/client';
import { failureMessage, useExclusiveRun } from '../../../../core/widgets';
import {
  createWelcomeMessage,
  modeRecordOf,
  prepareWelcomeMessages,
  removeWelcomeMessage,
  welcomeRecordOf,
  type WelcomeMessage,
} from '../model/welcomeMessages';
import { useUploadingIds } from './useUploadingIds';
import { useWelcomeRecord } from './useWelcomeRecord';

/** One reception style's welcome messages: the edits, the save, the mode switch and the preview. */
export function useWelcomePanel(styleId: string) {
  const { message } = App.useApp();
  const { record, setRecord, list, setList, loading, loadError, retry } = useWelcomeRecord(styleId);
  const [saving, setSaving] = useState(false);
  const [switching, setSwitching] = useState(false);
  const [wantPersonal, setWantPersonal] = useState(false);
  const [preview, setPreview] = useState<WelcomeMessage[]>();
  const { uploading, markUploading } = useUploadingIds();
  // Save and mode switch never overlap.
  const { run, running, mounted } = useExclusiveRun();

  const prepared = (): WelcomeMessage[] | undefined => {
    try {
      return prepareWelcomeMessages(list);
    } catch (error) {
      void message.error(failureMessage(error, '欢迎语内容无效'));
      return undefined;
    }
  };
  const refused = () => running() || uploading || loading || !record;

  const save = () => {
    if (refused()) return;
    const messages = prepared();
    if (!messages) return;
    // The save shows its own outcome.
    void run(setSaving, async () => {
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
    void run(setSwitching, async () => {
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

  return {
    record,
    list,
    loading,
    loadError,
    retry,
    saving,
    switching,
    uploading,
    busy: saving || switching || uploading,
    merchantView: record?.usingMerchantDefault === true && !wantPersonal,
    hasPersonal: (record?.messages.length ?? 0) > 0,
    preview,
    save,
    switchMode,
    openPreview,
    closePreview: () => setPreview(undefined),
    setWantPersonal,
    edits: {
      content: (id: string, content: string) => patch(id, { content }),
      delay: (id: string, delaySeconds: number) => patch(id, { delaySeconds }),
      remove: (id: string) => setList((current) => removeWelcomeMessage(current, id)),
      add: () => setList((current) => [...current, createWelcomeMessage(current.length)]),
      markUploading,
    },
  };
}

export type WelcomePanelState = ReturnType<typeof useWelcomePanel>;
