import { message } from 'antd';
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiClient } from '../../../core/api/client';
import { openExternal } from '../../../core/text/openExternal';
import { DrawnWhileOpen } from '../../../core/widgets/DrawnWhileOpen';
import { ChatHistoryDrawer } from '../../../core/widgets/chatHistory/ChatHistoryDrawer';
import type { HistoryFilter, HistoryRange } from '../../../core/widgets/chatHistory/historyTypes';
import type { ConversationItem } from '../model/conversationTypes';
import { messageLinks } from '../model/messageHistory';
import type { ChatMessage } from '../model/messageTypes';
import { failureText } from '../store/failureText';
import {
  cursorsFor,
  HISTORY_PAGE_SIZE,
  historyParams,
  readHistoryAnswer,
  type HistoryCursors,
  type HistoryQuery,
} from './historyPaging';

interface HistoryState {
  open: boolean;
  messages: ChatMessage[];
  loading: boolean;
  hasMore: boolean;
  page: number;
  total: number;
  filter: HistoryFilter;
  range: HistoryRange;
  keyword: string;
}

const INITIAL: HistoryState = {
  open: false,
  messages: [],
  loading: false,
  hasMore: false,
  page: 1,
  total: 0,
  filter: 'all',
  range: 'all',
  keyword: '',
};

type LoadOptions = Partial<Pick<HistoryState, 'page' | 'filter' | 'range' | 'keyword'>> & { fresh?: boolean };

/** The workbench's chat history drawer for the selected conversation, paged by cursor and snapshot. */
export function useChatHistory(conversation: ConversationItem | undefined) {
  const [state, setState] = useState<HistoryState>(INITIAL);
  const live = useRef(state);
  live.current = state;
  const cursors = useRef<HistoryCursors>();
  const generation = useRef(0);
  const controller = useRef<AbortController>();
  const selectedId = conversation?.id ?? '';
  const owner = useRef(selectedId);
  owner.current = selectedId;

  // Never rejects: a failure shows in a toast and ends the loading, so the buttons drop it.
  const load = useCallback(async (target: ConversationItem, options: LoadOptions) => {
    controller.current?.abort();
    const mine = ++generation.current;
    const abort = new AbortController();
    controller.current = abort;
    const current = live.current;
    const query: HistoryQuery = {
      conversationId: target.id ?? '',
      page: options.page ?? current.page,
      filter: options.filter ?? current.filter,
      range: options.range ?? current.range,
      keyword: (options.keyword ?? current.keyword).trim(),
    };
    const next = { ...current, open: true, loading: true, ...query };
    live.current = next;
    setState(next);
    const kept = cursorsFor(query, cursors.current, options.fresh ?? false);
    cursors.current = kept;
    const counts = () => mine === generation.current && controller.current === abort && owner.current === target.id;
    try {
      const result = await ApiClient.listConversationHistory(
        query.conversationId,
        historyParams(query, kept),
        abort.signal,
      );
      if (!counts()) return;
      const page = readHistoryAnswer(result.data, query.page, kept);
      setState((now) => ({ ...now, ...page, loading: false }));
    } catch (error) {
      if (!counts()) return;
      if (!abort.signal.aborted) void message.error(failureText(error, '聊天记录加载失败'));
      setState((now) => ({ ...now, loading: false }));
    }
  }, []);

  useEffect(() => {
    generation.current += 1;
    controller.current?.abort();
    controller.current = undefined;
    cursors.current = undefined;
    setState(INITIAL);
  }, [selectedId]);
  useEffect(() => () => controller.current?.abort(), []);

  /** The composer's history button. */
  const openChatHistory = () => {
    if (!conversation?.id) return void message.warning('请先选择一个会话');
    // The load shows its own result and failure.
    void load(conversation, { page: 1, fresh: true });
  };
  const reload = (options: LoadOptions) => conversation && void load(conversation, options);

  const drawer = (
    <DrawnWhileOpen open={state.open}>
      <ChatHistoryDrawer<ChatMessage>
        {...state}
        conversation={conversation}
        pageSize={HISTORY_PAGE_SIZE}
        linksOf={messageLinks}
        openLink={(url) => openExternal(url)}
        onClose={() => setState((now) => ({ ...now, open: false }))}
        onRefresh={() => reload({ page: 1, fresh: true })}
        onSearch={(keyword) => reload({ page: 1, keyword })}
        onFilterChange={(filter) => reload({ page: 1, filter })}
        onRangeChange={(range) => reload({ page: 1, range })}
        onPageChange={(page) => reload({ page })}
      />
    </DrawnWhileOpen>
  );
  return { drawer, openChatHistory };
}
