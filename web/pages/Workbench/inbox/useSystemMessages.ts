import { message } from 'antd';
import { useCallback, useEffect, useRef, useState } from 'react';
import { keepHeldItems } from '../../../core/records/keepUnchanged';
import { getAuthToken } from '../../../core/session/localSession';
import { ApiClient } from '../../../core/api/client';
import type { SystemMessage } from '../../../core/api/client/workbench';
import { failureMessage } from '../../../core/widgets';
import { readWorkbenchItem, removeWorkbenchItem, writeWorkbenchItem } from '../workbenchStorage';
import { isUnread, SYSTEM_PAGE_SIZE } from './systemMessagePage';

export interface LoadOptions {
  page?: number;
  silent?: boolean;
  force?: boolean;
}

const SILENT_REPEAT_MS = 5000;

/** The stored ids of a hidden inbox, or null when it is shown. */
function readHidden(key: string): string[] | null {
  if (!key) return null;
  try {
    const value: unknown = JSON.parse(readWorkbenchItem(key) ?? 'null');
    if (!Array.isArray(value)) return null;
    return value.filter((id): id is string => typeof id === 'string' && id !== '');
  } catch {
    return null;
  }
}

/**
 * The system inbox's page of messages, its read marks and its hidden record. A new message on
 * page 1, told apart from the ids seen before, shows a hidden inbox again.
 */
export function useSystemMessages(hiddenKey: string, isSelected: () => boolean) {
  const [messages, setMessages] = useState<readonly SystemMessage[]>([]);
  const [page, setPage] = useState(1);
  const [hasMore, setHasMore] = useState(false);
  const [loading, setLoading] = useState(false);
  const [hidden, setHidden] = useState(() => readHidden(hiddenKey) !== null);
  const seq = useRef(0);
  const pageRef = useRef(1);
  const lastFetch = useRef({ key: '', at: -Infinity });
  const seen = useRef(new Set<string>());
  const seenKnown = useRef(false);
  const hiddenRef = useRef(hidden);
  const messagesRef = useRef<readonly SystemMessage[]>([]);
  // A silent load that brings the page as it is shown keeps the shown list: the page is not drawn again.
  const showMessages = (next: readonly SystemMessage[]) => {
    const kept = keepHeldItems(messagesRef.current, next, (item) => item.id);
    messagesRef.current = kept;
    setMessages(kept);
  };
  const setHiddenFlag = (value: boolean) => {
    hiddenRef.current = value;
    setHidden(value);
  };

  const unhide = useCallback(() => {
    setHiddenFlag(false);
    if (hiddenKey) removeWorkbenchItem(hiddenKey);
  }, [hiddenKey]);

  // Never rejects: what fails to be marked stays unread and is marked again with the next load.
  const markRead = useCallback(async (shown: readonly SystemMessage[]) => {
    const ids = shown.filter((item) => item.id && isUnread(item)).map((item) => item.id);
    if (ids.length === 0) return;
    try {
      await ApiClient.markSystemMessagesRead(ids);
    } catch {
      return; // They stay unread here and are marked again with the next load.
    }
    const read = new Set(ids);
    showMessages(
      messagesRef.current.map((item) => (read.has(item.id) ? { ...item, unread: false, status: 'read' } : item)),
    );
  }, []);

  // Never rejects: a failure shows (unless silent) and leaves the page as it was.
  const load = useCallback(
    async ({ page: asked, silent = false, force = false }: LoadOptions = {}) => {
      const target = Math.max(1, asked ?? pageRef.current);
      const token = getAuthToken();
      // Signed out (a 401 ended the session, say): the answer could not be used.
      if (!token) return;
      const key = JSON.stringify([token, target]);
      if (silent && !force && lastFetch.current.key === key && Date.now() - lastFetch.current.at < SILENT_REPEAT_MS) {
        return;
      }
      const own = ++seq.current;
      const current = () => own === seq.current;
      if (!silent) setLoading(true);
      try {
        const result = await ApiClient.listSystemMessages(
          { limit: SYSTEM_PAGE_SIZE, offset: (target - 1) * SYSTEM_PAGE_SIZE },
          { force },
        );
        if (!current() || getAuthToken() !== token) return;
        lastFetch.current = { key, at: Date.now() };
        const items = result.data?.items ?? [];
        if (target === 1) {
          const fresh = items.some((item) => !seen.current.has(item.id));
          if (seenKnown.current && fresh && hiddenRef.current) unhide();
          for (const item of items) seen.current.add(item.id);
          seenKnown.current = true;
        }
        showMessages(items);
        pageRef.current = target;
        setPage(target);
        setHasMore(result.data?.hasMore === true);
        // The mark keeps its own failure.
        if (isSelected()) void markRead(items);
      } catch (error) {
        if (current() && !silent) void message.error(failureMessage(error, '系统消息加载失败'));
      } finally {
        if (current()) setLoading(false);
      }
    },
    [isSelected, markRead, unhide],
  );

  // A new agent (or none) starts over from the stored record.
  useEffect(() => {
    seq.current += 1;
    lastFetch.current = { key: '', at: -Infinity };
    pageRef.current = 1;
    const stored = readHidden(hiddenKey);
    seen.current = new Set(stored ?? []);
    seenKnown.current = stored !== null;
    setHiddenFlag(stored !== null);
    // The load applies its own result and failure.
    void load({ silent: true, page: 1 });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [hiddenKey]);

  const hide = useCallback(() => {
    setHiddenFlag(true);
    seenKnown.current = true;
    for (const item of messagesRef.current) seen.current.add(item.id);
    if (hiddenKey) writeWorkbenchItem(hiddenKey, JSON.stringify([...seen.current]));
    seq.current += 1;
    pageRef.current = 1;
    setPage(1);
    setLoading(false);
  }, [hiddenKey]);

  const openPage = useCallback(() => {
    pageRef.current = 1;
    setPage(1);
    // Both keep their own failures.
    void markRead(messagesRef.current);
    void load({ page: 1 });
  }, [load, markRead]);

  return { messages, page, hasMore, loading, hidden, load, hide, unhide, openPage };
}
