import { useCallback, useEffect, useRef, useState } from 'react';
import type { ApiClientOperations } from '../../../core/api/client';
import { failureText } from '../store/failureText';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import type { DodavaviProfile } from '../profile/profileTypes';
import { applyTrailAnswer } from './trailPaging';

export type TrailApi = Pick<ApiClientOperations, 'listVisitorTimeline'>;

interface TrailState {
  open: boolean;
  events: VisitorTimelineEvent[];
  loading: boolean;
  hasMore: boolean;
  cursor: string;
}

const CLOSED: TrailState = { open: false, events: [], loading: false, hasMore: false, cursor: '' };

/** The 访客轨迹 dialog's state: the profile's events at once, then the server's pages by cursor. */
export function useVisitorTrail(
  api: TrailApi,
  conversationId: string,
  profile: DodavaviProfile | undefined,
  onError: (text: string) => void,
  onFirstPage: (events: VisitorTimelineEvent[]) => void,
) {
  const [state, setState] = useState<TrailState>(CLOSED);
  const live = useRef(state);
  live.current = state;
  const generation = useRef(0);
  const controller = useRef<AbortController>();
  const owner = useRef(conversationId);
  owner.current = conversationId;

  const cancel = () => {
    generation.current += 1;
    controller.current?.abort();
    controller.current = undefined;
  };

  // Never rejects: a failure shows through onError and ends the loading.
  const load = useCallback(
    async (first: boolean) => {
      const current = live.current;
      const profileEvents = profile?.recentEvents ?? [];
      if (first) cancel();
      else if (current.loading || !current.hasMore || !current.cursor) return;
      const visitorId = (profile?.visitorId ?? '').trim();
      const base = first ? { ...current, events: profileEvents, cursor: '', hasMore: false } : current;
      if (!visitorId) {
        setState({ ...base, open: true, loading: false, hasMore: false });
        return;
      }
      const mine = ++generation.current;
      const abort = new AbortController();
      controller.current = abort;
      const forConversation = owner.current;
      const next = { ...base, open: true, loading: true };
      live.current = next;
      setState(next);
      const counts = () =>
        mine === generation.current &&
        live.current.open &&
        owner.current === forConversation &&
        controller.current === abort;
      try {
        const params = { limit: 30, ...(base.cursor ? { cursor: base.cursor } : {}) };
        const result = await api.listVisitorTimeline(visitorId, params, abort.signal);
        if (!counts()) return;
        const page = applyTrailAnswer(result.data, first, live.current.events, profileEvents);
        if (first && page.events.length) onFirstPage(page.events);
        setState((now) => ({ ...now, ...page, cursor: page.nextCursor, loading: false }));
      } catch (error) {
        if (!counts()) return;
        if (!abort.signal.aborted) onError(failureText(error, '访客轨迹加载失败'));
        setState((now) => ({ ...now, loading: false }));
      }
    },
    [api, profile, onError, onFirstPage],
  );

  const close = useCallback(() => {
    cancel();
    setState((now) => ({ ...now, open: false, loading: false }));
  }, []);

  useEffect(() => {
    cancel();
    setState(CLOSED);
  }, [conversationId]);
  useEffect(() => cancel, []);

  // Each page shows its own result and failure.
  return { ...state, openTrail: () => void load(true), loadMore: () => void load(false), close };
}
