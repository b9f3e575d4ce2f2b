import { useEffect, useMemo, useReducer } from 'react';
import { ApiClient } from '../../../core/api/client';
import type { ConversationItem } from '../model/conversationTypes';
import { conversationPresenceView } from '../../../core/visitors/visitorPresence';
import {
  REPLY_STATE_CHANNELS,
  canReplyToConversation,
  replyDisabledReason,
  replyGateInputs,
  resolveReplyPolicy,
  type CurrentAgent,
} from '../replyGates/replyGate';
import { ReplyStateChecks } from '../replyGates/replyStateChecks';

const WECOM_RECHECK_MS = 30_000;

/**
 * The displayed conversation's gate, its reply policy and the reply-state checks behind it; the
 * visitor's presence is judged at the store's presence clock, as everywhere on the page.
 */
export function useReplyGate(
  conversation: ConversationItem | undefined,
  presenceNow: number,
  agent: CurrentAgent,
  channelOf: (id: string) => string | undefined,
) {
  const [, bump] = useReducer((count: number) => count + 1, 0);
  const checks = useMemo(
    () =>
      new ReplyStateChecks({
        getReplyState: (id) => ApiClient.getConversationReplyState(id),
        channelOf,
        onChange: bump,
      }),
    // One set of checks for the page's life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );
  useEffect(() => () => checks.dispose(), [checks]);

  const id = conversation?.id ?? '';
  const channel = conversation?.channel ?? '';
  useEffect(() => {
    // Each check shows its outcome on the banner.
    if (id) void checks.check(id, channel);
  }, [checks, id, channel, conversation?.lastVisitorMessageAt, conversation?.visitorLastSeenAt]);
  useEffect(() => {
    if (!id || channel !== 'wecom') return undefined;
    const recheck = () => {
      // The check shows its outcome on the banner.
      if (document.visibilityState !== 'hidden') void checks.check(id, channel);
    };
    const timer = window.setInterval(recheck, WECOM_RECHECK_MS);
    window.addEventListener('focus', recheck);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('focus', recheck);
    };
  }, [checks, id, channel]);

  const inputs = conversation ? replyGateInputs(conversation, agent, presenceNow) : undefined;
  const allowed = inputs ? canReplyToConversation(inputs) : false;
  const reason = inputs ? (allowed ? '' : replyDisabledReason(inputs)) : '当前会话不可回复';
  const onStateChannel = REPLY_STATE_CHANNELS.has(channel);
  const entry = checks.entry(id);
  const policy = resolveReplyPolicy(onStateChannel, entry.state, channel);
  const banner = id && onStateChannel && !entry.state && (entry.checking || entry.failed) ? entry : undefined;
  const visitorOnline = conversation ? conversationPresenceView(conversation, presenceNow).state === 'online' : false;
  return { allowed, reason, policy, banner, visitorOnline, checks };
}
