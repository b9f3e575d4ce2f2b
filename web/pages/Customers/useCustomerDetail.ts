import { App } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ApiClient } from '../../core/api/client';
import type { LabelledItem } from '../../core/api/client/labelledItems';
import { normalizeVisitorProfile } from '../../core/api/client/visitorProfile';
import { failureMessage } from '../../core/widgets';
import { extraDetailItems, historyParams, mergeVisitorProfile, readHistoryAnswer } from './model/customerDetail';
import type { DodavaviRow } from './model/dodavaviRow';
import { createRequestGate } from './model/requestGate';
import { agentSummaryMap, toServiceHistoryEntry } from './model/serviceHistory';

export interface CustomerDetailState {
  open: boolean;
  row?: DodavaviRow;
  extraItems: LabelledItem[];
  historyPage: number;
  historyTotal: number;
  historyLoading: boolean;
}

const CLOSED: CustomerDetailState = {
  open: false,
  extraItems: [],
  historyPage: 1,
  historyTotal: 0,
  historyLoading: false,
};

export interface CustomerDetailOptions {
  agents: readonly unknown[];
  /** The list takes the merged row in place of its own. */
  replaceRow(row: DodavaviRow): void;
  /** The chat history forgets its entry whenever the detail opens or closes. */
  clearChatHistory(): void;
}

/** The customer detail: profile or contact lookup, then the service history ten at a time. */
export function useCustomerDetail({ agents, replaceRow, clearChatHistory }: CustomerDetailOptions) {
  const { message } = App.useApp();
  const [state, setState] = useState<CustomerDetailState>(CLOSED);
  const agentMap = useMemo(() => agentSummaryMap(agents), [agents]);
  const agentsNow = useRef(agentMap);
  agentsNow.current = agentMap;
  const shownId = useRef<string>();
  // The page whose entries show: a failed load goes back to it.
  const shownPage = useRef(1);
  const profileGate = useRef(createRequestGate());
  const historyGate = useRef(createRequestGate());

  // Never rejects: a failure shows in a toast and keeps the entries shown.
  const loadServiceHistory = useCallback(
    async (row: DodavaviRow, page: number) => {
      const ticket = historyGate.current.begin();
      const counts = () => ticket.current() && shownId.current === row.id;
      setState((now) => ({ ...now, historyLoading: true, historyPage: page }));
      try {
        const result = await ApiClient.listConversations(historyParams(row, page), { signal: ticket.signal });
        if (!counts()) return;
        const { items, total } = readHistoryAnswer(result.data);
        const entries = items.map((item) => toServiceHistoryEntry(item, agentsNow.current));
        shownPage.current = page;
        setState((now) =>
          now.row?.id === row.id
            ? {
                ...now,
                historyTotal: total,
                historyLoading: false,
                row: {
                  ...now.row,
                  conversations: entries,
                  conversationCount: Math.max(now.row.conversationCount, total),
                },
              }
            : now,
        );
      } catch (error) {
        if (!counts()) return;
        void message.error(failureMessage(error, '历史服务记录加载失败'));
        // The entries shown stay, and so does the page they belong to.
        setState((now) => ({ ...now, historyLoading: false, historyPage: shownPage.current }));
      }
    },
    [message],
  );

  // Never rejects: a failure shows in a toast.
  const openDodavaviDetail = useCallback(
    async (row: DodavaviRow) => {
      const ticket = profileGate.current.begin();
      historyGate.current.cancel();
      shownId.current = row.id;
      shownPage.current = 1;
      const counts = () => ticket.current() && shownId.current === row.id;
      clearChatHistory();
      setState({
        open: true,
        row: { ...row, conversations: [] },
        extraItems: [],
        historyPage: 1,
        historyTotal: row.conversationCount || row.conversations.length,
        historyLoading: false,
      });
      try {
        if (row.visitorId) {
          const { data } = await ApiClient.getVisitorProfile(row.visitorId);
          if (!counts()) return;
          const profile = data ?? normalizeVisitorProfile(undefined);
          const merged = mergeVisitorProfile(row, profile, agentsNow.current);
          replaceRow(merged);
          setState((now) => ({ ...now, row: { ...merged, conversations: [] }, extraItems: profile.detailItems ?? [] }));
          // The history shows its own result and failure.
          void loadServiceHistory(merged, 1);
        } else {
          const { data: items } = await ApiClient.contactDodavavi('detail', row.id);
          if (!counts()) return;
          setState((now) => ({ ...now, extraItems: items ?? [] }));
          // The history shows its own result and failure.
          void loadServiceHistory(row, 1);
        }
      } catch (error) {
        if (counts()) void message.error(failureMessage(error, '客户资料加载失败'));
      }
    },
    [clearChatHistory, loadServiceHistory, message, replaceRow],
  );

  const close = useCallback(() => {
    shownId.current = undefined;
    profileGate.current.cancel();
    historyGate.current.cancel();
    clearChatHistory();
    setState((now) => ({ ...CLOSED, row: now.row }));
  }, [clearChatHistory]);

  useEffect(() => {
    const profiles = profileGate.current;
    const histories = historyGate.current;
    return () => {
      profiles.cancel();
      histories.cancel();
    };
  }, []);

  const shownExtraItems = useMemo(() => extraDetailItems(state.extraItems), [state.extraItems]);
  return { state, shownExtraItems, openDodavaviDetail, loadServiceHistory, close };
}
