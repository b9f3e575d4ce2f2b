import { App } from 'antd';
import { useEffect, useMemo, useRef, useState } from 'react';
import { ApiClient } from '../../core/api/client';
import { getAuthToken } from '../../core/session/localSession';
import { failureMessage } from '../../core/widgets/failureMessage';
import { EMPTY_OVERVIEW, overviewOf, type ReportsOverview } from './model/reportFigures';
import { reportQuery, type CustomRange, type ReportPreset } from './model/reportRange';

const LOAD_FAILED = '报表数据加载失败';

/**
 * The overview of the chosen range: one request per change of the query. Only the answer to
 * the latest query (under the same sign-in) is applied, so a slow answer for a range the agent
 * has left never overwrites the current figures.
 */
export function useReportsData() {
  const { message } = App.useApp();
  // The toast API may be a new object at every render; it must not ask again.
  const toast = useRef(message);
  toast.current = message;
  const [preset, setPreset] = useState<ReportPreset>('today');
  const [custom, setCustom] = useState<CustomRange>();
  const [overview, setOverview] = useState<ReportsOverview>(EMPTY_OVERVIEW);
  const [loading, setLoading] = useState(true);
  const latest = useRef(0);
  const query = useMemo(() => reportQuery(preset, custom), [preset, custom]);
  const queryKey = JSON.stringify(query);

  useEffect(() => {
    const number = (latest.current += 1);
    const token = getAuthToken();
    const current = () => latest.current === number && getAuthToken() === token;
    setLoading(true);
    ApiClient.getReportsOverview(JSON.parse(queryKey))
      .then((result) => {
        if (current()) setOverview(overviewOf(result.data));
      })
      .catch((error: unknown) => {
        if (current()) void toast.current.error(failureMessage(error, LOAD_FAILED));
      })
      .finally(() => {
        if (current()) setLoading(false);
      });
    return () => {
      // Leaving the page voids the answer under way.
      if (latest.current === number) latest.current += 1;
    };
  }, [queryKey]);

  /** Another preset clears the custom range; the one already shown changes nothing. */
  const choosePreset = (next: ReportPreset) => {
    if (next === preset) return;
    setCustom(undefined);
    setPreset(next);
  };

  return { preset, custom, overview, loading, choosePreset, setCustom };
}
