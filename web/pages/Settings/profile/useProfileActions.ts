import { App } from 'antd';
import { useRef, useState } from 'react';
import { ApiClient } from '../../../core/api/client';
import { asRecord, firstNonEmptyText } from '../../../core/records/readers';
import type { SessionSnapshot } from '../../../core/session';
import { useAction } from '../../../core/widgets';
import type { PasswordForm } from '../model/passwordRules';
import { profilePatchOf, type ProfileFormValues } from '../model/profileSave';

/** The operation in progress, for the loading indicators only. */
export type ProfileOperation = '' | 'avatar' | 'profile' | 'password';

export interface ProfileActions {
  marker: ProfileOperation;
  /** Answers the uploaded address as received, or "" when the upload gave none. */
  uploadAvatar(file: Blob): Promise<string>;
  saveProfile(values: ProfileFormValues): Promise<void>;
  changePassword(values: PasswordForm): Promise<void>;
}

/**
 * Upload, profile save and password change; a save writes name, avatar and role into the session.
 * None of them rejects: the runner shows a failure, so the views may drop them.
 */
export function useProfileActions(session: SessionSnapshot): ProfileActions {
  const { runAction } = useAction();
  const { message } = App.useApp();
  const [marker, setMarker] = useState<ProfileOperation>('');
  const latest = useRef(session);
  latest.current = session;

  const uploadAvatar = async (file: Blob) => {
    setMarker('avatar');
    const result = await runAction(ApiClient.uploadProfileAvatar(file), { loading: '头像上传中...' });
    setMarker('');
    return firstNonEmptyText(asRecord(result?.data), ['publicUrl', 'url']);
  };

  const saveProfile = async (values: ProfileFormValues) => {
    setMarker('profile');
    const token = latest.current.token;
    const body = {
      avatarUrl: values.avatarUrl,
      account: values.account,
      name: values.name,
      role: values.role,
      lang: values.lang,
    };
    // A mismatching answer fails like the call itself, with its own text.
    const saved = ApiClient.saveSettings('profile', body).then((result) => ({
      result,
      patch: profilePatchOf(result.data, body, latest.current.agent),
    }));
    const outcome = await runAction(
      saved.then(({ result }) => result),
      { success: false },
    );
    setMarker('');
    if (!outcome) return;
    void message.success(outcome.message || '操作成功');
    const { patch } = await saved;
    // A save of an earlier sign-in must not rename the agent now signed in.
    if (patch && latest.current.token === token) latest.current.updateProfile({ ...patch });
  };

  const changePassword = async (values: PasswordForm) => {
    setMarker('password');
    await runAction(ApiClient.changePassword(values));
    setMarker('');
  };

  return { marker, uploadAvatar, saveProfile, changePassword };
}
