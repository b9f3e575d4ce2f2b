import { App } from 'antd';
import { useCallback, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ApiClient } from '../../core/api/client';
import { useAction } from '../../core/widgets';
import {
  isActionable,
  NOTHING_SELECTED,
  OFFLINE_WARNING,
  planBatchInvite,
  SOME_WENT_OFFLINE,
  startedConversationId,
  workbenchRoute,
} from './model/visitorActions';
import type { VisitorRow } from './model/visitorRow';
import type { VisitorsData } from './useVisitorsData';

export interface VisitorActions {
  selected: string[];
  setSelected: (ids: string[]) => void;
  invite: (row: VisitorRow) => void;
  batchInvite: () => void;
  startConversation: (row: VisitorRow) => void;
}

/**
 * Invitations and conversation starts, each checked against the clock when the agent acts. None
 * of them rejects: the runner shows a failure, so nothing waits for them.
 */
export function useVisitorActions({ stateRef }: Pick<VisitorsData, 'stateRef'>): VisitorActions {
  const { message } = App.useApp();
  const { runAction } = useAction();
  const navigate = useNavigate();
  const [selected, setSelected] = useState<string[]>([]);

  const onLine = useCallback(
    (row: VisitorRow) => {
      if (isActionable(stateRef.current.list, row, Date.now())) return true;
      void message.warning(OFFLINE_WARNING);
      return false;
    },
    [message, stateRef],
  );

  const invite = useCallback(
    (row: VisitorRow) => {
      // The runner shows the invitation's outcome.
      if (onLine(row)) void runAction(ApiClient.inviteVisitor(row.id));
    },
    [onLine, runAction],
  );

  const sendBatchInvite = useCallback(async () => {
    const plan = planBatchInvite(selected, stateRef.current.list, Date.now());
    if (plan.kind === 'nothing-selected') return void message.warning(NOTHING_SELECTED);
    if (plan.kind === 'reduced') {
      setSelected(plan.kept);
      return void message.warning(SOME_WENT_OFFLINE);
    }
    await runAction(ApiClient.batchInviteVisitors(plan.ids));
    setSelected([]);
  }, [message, runAction, selected, stateRef]);

  const startConversation = useCallback(
    async (row: VisitorRow) => {
      if (!onLine(row)) return;
      const result = await runAction(ApiClient.startVisitorConversation(row.id), { success: false });
      const conversationId = startedConversationId(result?.data);
      if (!conversationId) return;
      void message.success(result?.message || '访客已进入接待流程');
      navigate(workbenchRoute(conversationId));
    },
    [message, navigate, onLine, runAction],
  );

  // Kept across renders: the table and the header's tools are drawn again only when their props change.
  // Both show their own outcomes.
  const start = useCallback((row: VisitorRow) => void startConversation(row), [startConversation]);
  const batchInvite = useCallback(() => void sendBatchInvite(), [sendBatchInvite]);

  return { selected, setSelected, invite, batchInvite, startConversation: start };
}
