import { useEffect, useState } from 'react';
import { ApiClient } from '../../../../core/api/client';
import { failureMessage } from '../../../../core/widgets';
import { welcomeRecordOf, type WelcomeMessage, type WelcomeMessageSettings } from '../model/welcomeMessages';

/** The welcome messages of one reception style as stored, and the list being edited. */
export function useWelcomeRecord(styleId: string) {
  const [record, setRecord] = useState<WelcomeMessageSettings>();
  const [list, setList] = useState<WelcomeMessage[]>([]);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState('');
  const [reload, setReload] = useState(0);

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

  const retry = () => setReload((count) => count + 1);
  return { record, setRecord, list, setList, loading, loadError, retry };
}
