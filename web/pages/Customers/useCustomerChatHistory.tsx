import { App } from 'antd';
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { ApiClient } from '../../core/api/client';
import { openExternal } from '../../core/text/openExternal';
import { failureMessage } from '../../core/widgets';
import { ChatHistoryDrawer } from '../../core/widgets/chatHistory/ChatHistoryDrawer';
import { CHAT_PAGE_SIZE, loadChatHistoryPage, toHistoryConversation, type ChatHistoryQuery } from './model/chatHistory';
import { chatHistoryStep, CLOSED_HISTORY, queryOf } from './model/chatHistoryState';
import type { DodavaviRow } from './model/dodavaviRow';
import { historyLinks } from '../../core/widgets/chatHistory/historyFilter';
import type { CustomerHistoryMessage } from './model/historyMessage';
import type { ServiceHistoryEntry } from './model/serviceHistory';

/** The customer detail's row, read when a drawer control needs the selected entry. */
export type ShownRow = () => DodavaviRow | undefined;

/** The chat history drawer of one service-history entry; loads never overlap. */
export function useCustomerChatHistory(shownRow: ShownRow) {
  const { message } = App.useApp();
  const [state, dispatch] = useReducer(chatHistoryStep, CLOSED_HISTORY);
  const live = useRef(state);
  live.current = state;
  const running = useRef(false);
  // A closed drawer drops the answer of the load it left running.
  const generation = useRef(0);

  // Never rejects: a failure shows in a toast and in the drawer.
  const load = useCallback(
    async (row: DodavaviRow, entry: ServiceHistoryEntry, change: Partial<ChatHistoryQuery>) => {
      if (running.current) return;
      running.current = true;
      const mine = generation.current;
      const query = { ...queryOf(live.current), ...change };
      dispatch({ kind: 'start', entryId: entry.id, conversation: toHistoryConversation(row, entry), query });
      try {
        const readBatch = async (params: { limit: number; offset: number; messageType?: string }) =>
          (await ApiClient.listMessages(entry.id, params)).data;
        const page = await loadChatHistoryPage(readBatch, row, entry, query);
        if (mine === generation.current) dispatch({ kind: 'loaded', query, page });
      } catch (error) {
        if (mine !== generation.current) return;
        void message.error(failureMessage(error, '聊天记录加载失败'));
        dispatch({ kind: 'failed' });
      } finally {
        if (mine === generation.current) running.current = false;
      }
    },
    [message],
  );

  const openChatHistory = useCallback(
    (row: DodavaviRow, entry: ServiceHistoryEntry) => {
      if (running.current) return;
      dispatch({ kind: 'open', entryId: entry.id });
      live.current = chatHistoryStep(live.current, { kind: 'open', entryId: entry.id });
      // The load shows its own result and failure.
      void load(row, entry, { page: 1 });
    },
    [load],
  );

  const clear = useCallback(() => {
    generation.current += 1;
    running.current = false;
    dispatch({ kind: 'close' });
  }, []);
  useEffect(() => () => void (generation.current += 1), []);

  /** A drawer control loads only while its entry is still among the detail's entries. */
  const reload = (change: Partial<ChatHistoryQuery>) => {
    const row = shownRow();
    const entry = row?.conversations.find((candidate) => candidate.id === live.current.selectedEntryId);
    // The load shows its own result and failure.
    if (row && entry) void load(row, entry, change);
  };

  const drawer = (
    <ChatHistoryDrawer<CustomerHistoryMessage>
      open={state.open}
      conversation={state.conversation}
      messages={state.messages}
      loading={state.loading}
      hasMore={state.hasMore}
      page={state.page}
      pageSize={CHAT_PAGE_SIZE}
      total={state.total}
      filter={state.filter}
      range={state.range}
      keyword={state.keyword}
      linksOf={historyLinks}
      openLink={(url) => openExternal(url)}
      onClose={clear}
      onRefresh={() => reload({})}
      onSearch={(keyword) => reload({ page: 1, keyword })}
      onFilterChange={(filter) => reload({ page: 1, filter })}
      onRangeChange={(range) => reload({ page: 1, range })}
      onPageChange={(page) => reload({ page })}
    />
  );
  return {
    drawer,
    openChatHistory,
    clear,
    selectedEntryId: state.selectedEntryId,
    loading: state.loading,
  };
}
