import { useEffect, useRef, useState } from 'react';
import type { ApiClientOperations } from '../../../core/api/client';
import { getAuthToken } from '../../../core/session/localSession';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import { failureText } from '../store/failureText';
import { PAGE_VISIT_LIMIT, readPageVisits } from './pageVisits';

export type PageVisitsApi = Pick<ApiClientOperations, 'listVisitorTimeline'>;

export interface PageVisitsState {
  items: VisitorTimelineEvent[];
  loading: boolean;
  /** The shown failure, or the empty text. */
  failure: string;
  outdated: boolean;
}

const EMPTY: PageVisitsState = { items: [], loading: false, failure: '', outdated: false };

/** A page change is read again after this pause, so a burst of them makes one request. */
export const PAGE_CHANGE_PAUSE_MS = 200;

/**
 * The visitor's last page visits: read when shown, at once for another visitor or sign-in and on
 * retry, a moment after the page signature changes. A newer read cancels the older one; an answer
 * for an earlier sign-in is dropped.
 */
export function usePageVisits(api: PageVisitsApi, visitorId: string, signature: string) {
  const token = getAuthToken();
  const [state, setState] = useState<PageVisitsState>(EMPTY);
  const [retries, setRetries] = useState(0);
  const running = useRef<AbortController>();
  const last = useRef({ who: '', retries: -1, signature: '' });

  useEffect(() => {
    const who = `${visitorId}\n${token}`;
    const newOwner = last.current.who !== who;
    const now = newOwner || last.current.retries !== retries;
    if (!now && last.current.signature === signature) return undefined;
    last.current = { who, retries, signature };
    if (newOwner) setState(EMPTY);
    const load = async () => {
      running.current?.abort();
      const abort = new AbortController();
      running.current = abort;
      setState((shown) => ({ ...shown, loading: true, failure: '', outdated: false }));
      try {
        const result = await api.listVisitorTimeline(
          visitorId,
          { view: 'pages', limit: PAGE_VISIT_LIMIT },
          abort.signal,
        );
        if (abort.signal.aborted || getAuthToken() !== token) return;
        setState({ ...readPageVisits(result.data), loading: false, failure: '' });
      } catch (error) {
        if (abort.signal.aborted || getAuthToken() !== token) return;
        setState((shown) => ({ ...shown, loading: false, failure: failureText(error, '页面轨迹加载失败') }));
      }
    };
    if (now) {
      void load();
      return undefined;
    }
    const timer = window.setTimeout(() => void load(), PAGE_CHANGE_PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [api, visitorId, token, signature, retries]);

  // Going away cancels the read; shown again (as a development remount does), it reads anew.
  useEffect(
    () => () => {
      running.current?.abort();
      last.current = { who: '', retries: -1, signature: '' };
    },
    [],
  );

  return { ...state, retry: () => setRetries((count) => count + 1) };
}
