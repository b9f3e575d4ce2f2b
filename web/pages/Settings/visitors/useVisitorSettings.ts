import { App } from 'antd';
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiClient } from '../../../core/api/client';
import { failureMessage, useMountedRef } from '../../../core/widgets';
import { readSavedVisitorSettings, readVisitorSettings, type VisitorSettings } from '../model/visitorSettings';

export interface VisitorSettingsState {
  record: VisitorSettings | null;
  enabled: boolean;
  loading: boolean;
  loadError: string;
  saving: boolean;
  saveError: string;
  setEnabled(value: boolean): void;
  reload(): void;
  save(): Promise<void>;
}

/** The merchant-wide identity switch: loaded on mount and on reload, saved only on request. */
export function useVisitorSettings(): VisitorSettingsState {
  const [record, setRecord] = useState<VisitorSettings | null>(null);
  const [enabled, setEnabledValue] = useState(true);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState('');
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState('');
  const [reloads, setReloads] = useState(0);
  const { message } = App.useApp();
  const busy = useRef(false);
  const mounted = useMountedRef();

  useEffect(() => {
    let current = true;
    setLoading(true);
    setLoadError('');
    ApiClient.getVisitorSettingsForAllStyles()
      .then((result) => {
        if (!current) return;
        const settings = readVisitorSettings(result.data);
        setRecord(settings);
        setEnabledValue(settings.randomVisitorIdentityEnabled);
      })
      .catch((error: unknown) => {
        if (current) setLoadError(failureMessage(error, '访客设置加载失败，请重试'));
      })
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [reloads]);

  const setEnabled = useCallback((value: boolean) => {
    setEnabledValue(value);
    setSaveError('');
  }, []);

  // Never rejects: a failure shows as the save's error.
  const save = async () => {
    if (!record || loading || busy.current) return;
    busy.current = true;
    setSaving(true);
    setSaveError('');
    const sent = enabled;
    try {
      const result = await ApiClient.saveVisitorSettingsForAllStyles(sent);
      if (!mounted.current) return;
      const saved = readSavedVisitorSettings(result.data, sent);
      setRecord({ randomVisitorIdentityEnabled: saved.randomVisitorIdentityEnabled });
      setEnabledValue(saved.randomVisitorIdentityEnabled);
      void message.success('保存成功');
    } catch (error) {
      if (mounted.current) setSaveError(failureMessage(error, '保存失败，请重试'));
    } finally {
      busy.current = false;
      if (mounted.current) setSaving(false);
    }
  };

  return {
    record,
    enabled,
    loading,
    loadError,
    saving,
    saveError,
    setEnabled,
    reload: () => setReloads((count) => count + 1),
    save,
  };
}
