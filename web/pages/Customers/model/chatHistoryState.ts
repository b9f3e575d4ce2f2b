import type { HistoryFilter, HistoryRange } from '../../../core/widgets/chatHistory/historyTypes';
import type { ChatHistoryPage, ChatHistoryQuery, CustomerHistoryConversation } from './chatHistory';
import type { CustomerHistoryMessage } from './historyMessage';

export interface ChatHistoryState {
  open: boolean;
  conversation?: CustomerHistoryConversation;
  messages: CustomerHistoryMessage[];
  page: number;
  hasMore: boolean;
  total: number;
  filter: HistoryFilter;
  range: HistoryRange;
  keyword: string;
  loading: boolean;
  selectedEntryId?: string;
  /** The query the shown messages answer; a failed load goes back to it. */
  shown: ChatHistoryQuery;
}

const FIRST_QUERY: ChatHistoryQuery = { page: 1, filter: 'all', range: 'all', keyword: '' };

export const CLOSED_HISTORY: ChatHistoryState = {
  open: false,
  messages: [],
  hasMore: false,
  total: 0,
  loading: false,
  ...FIRST_QUERY,
  shown: FIRST_QUERY,
};

export const queryOf = (state: ChatHistoryState): ChatHistoryQuery => ({
  page: state.page,
  filter: state.filter,
  range: state.range,
  keyword: state.keyword,
});

export type ChatHistoryEvent =
  | { kind: 'open'; entryId: string }
  | {
      kind: 'start';
      entryId: string;
      conversation: CustomerHistoryConversation;
      query: ChatHistoryQuery;
    }
  | { kind: 'loaded'; query: ChatHistoryQuery; page: ChatHistoryPage }
  | { kind: 'failed' }
  | { kind: 'close' };

/**
 * The drawer's state through a load. The controls show the asked query while it loads; a failed
 * load goes back to the query of the messages still shown, so no filter stands over messages it
 * did not select.
 */
export function chatHistoryStep(state: ChatHistoryState, event: ChatHistoryEvent): ChatHistoryState {
  switch (event.kind) {
    case 'open':
      return {
        ...state,
        open: true,
        selectedEntryId: event.entryId,
        messages: [],
        hasMore: false,
        total: 0,
        ...FIRST_QUERY,
        shown: FIRST_QUERY,
      };
    case 'start':
      return {
        ...state,
        ...event.query,
        open: true,
        selectedEntryId: event.entryId,
        conversation: event.conversation,
        loading: true,
      };
    case 'loaded':
      return { ...state, ...event.query, ...event.page, shown: event.query, loading: false };
    case 'failed':
      return { ...state, ...state.shown, loading: false };
    case 'close':
      return CLOSED_HISTORY;
  }
}
