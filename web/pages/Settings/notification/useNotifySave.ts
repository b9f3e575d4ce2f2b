import { App } from 'antd';
import { useState } from 'react';
import { ApiClient } from '../../../core/api/client';
import { failureMessage, runAction, type ExclusiveRun } from '../../../core/widgets';
import { requestBrowserNotificationPermission, saveNoticePreferences, type NoticePreferences } from '../../../notify';
import { NOTIFY_MISMATCH, notifyAnswerMatches, notifyBody } from './model/notifyAnswer';
import type { NoticeSounds } from './useNoticeSounds';

/**
 * The save: the server takes the preferences first, and only then are sounds and switches stored
 * on this device.
 */
export function useNotifySave(initialValues: NoticePreferences, { run, mounted }: ExclusiveRun, sounds: NoticeSounds) {
  const { message } = App.useApp();
  const [saving, setSaving] = useState(false);

  // The save shows its own outcome.
  const save = (values: NoticePreferences) =>
    void run(setSaving, async () => {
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
        await sounds.commit();
        saveNoticePreferences(body, { requirePersistence: true });
      } catch (error) {
        void message.error(`当前设备通知设置未全部保存：${failureMessage(error, '请重试')}`);
        return;
      }
      if (!mounted.current) return;
      sounds.showStored();
      void message.success(result.message || '操作成功');
    });

  return { saving, save };
}
