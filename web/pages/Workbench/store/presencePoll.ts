import { realtimeEvents } from '../../../core/realtime/dispatcher';
import { RealtimeEvent } from '../../../core/realtime/events';
import type { ConversationItem } from '../model/conversationTypes';
import { firstText, isRecord } from '../../../core/records/readers';
import { mergeVisitorPresence } from '../../../core/visitors/visitorPresence';
import { findConversation, mapConversations } from './conversationLists';
import { isInboxId } from './inboxIds';
import type { WorkbenchCore } from './workbenchCore';

export const PRESENCE_POLL_MS = 15_000;

/** The presence a poll answer carries, in the rows' field names. */
function presenceOfAnswer(answer: unknown) {
  if (!isRecord(answer)) return undefined;
  const status = firstText(answer, ['visitorStatus', 'status', 'visitor.status']);
  const lastSeenAt = firstText(answer, ['visitorLastSeenAt', 'lastSeenAt', 'last_seen_at', 'visitor.lastSeenAt']);
  if (!status && !lastSeenAt) return undefined;
  return {
    visitorStatus: status,
    visitorLastSeenAt: lastSeenAt,
    visitorPresenceSource: firstText(answer, ['visitorPresenceSource', 'presenceSource', 'source']),
    visitorPresenceUpdatedAt: firstText(answer, ['visitorPresenceUpdatedAt', 'presenceUpdatedAt']) || lastSeenAt,
  };
}

/**
 * The selected visitor's presence, asked every 15 s, on focus, on visibility and on a reconnect;
 * one poll per selected conversation with a visitor, none while the selection is not settled.
 */
export function createPresencePoll(core: WorkbenchCore) {
  let key = '';
  let stop: (() => void) | undefined;

  function start(conversation: ConversationItem, visitorId: string) {
    const { clock, page, api } = core.deps;
    const token = core.deps.identity.token();
    let cancelled = false;
    let inFlight = false;
    // Never rejects: a failed ask waits for the next run, so its callers below drop it.
    const run = async () => {
      if (cancelled || inFlight || page.isHidden() || core.deps.identity.token() !== token) return;
      inFlight = true;
      try {
        const answer = await api.getVisitorPresence(visitorId);
        if (cancelled || core.deps.identity.token() !== token || core.selectedId !== conversation.id) return;
        const presence = presenceOfAnswer(answer.data);
        if (!presence) return;
        const change = (entry: ConversationItem) => {
          if (entry.visitorId !== visitorId) return entry;
          const merged = mergeVisitorPresence(entry, presence);
          const same =
            merged.visitorStatus === entry.visitorStatus &&
            merged.visitorLastSeenAt === entry.visitorLastSeenAt &&
            merged.visitorPresenceUpdatedAt === entry.visitorPresenceUpdatedAt;
          return same ? entry : { ...entry, ...merged, visitorStatus: merged.visitorStatus ?? entry.visitorStatus };
        };
        core.tabList = mapConversations(core.tabList, change);
        core.cache = mapConversations(core.cache, change);
        core.changed();
      } catch {
        // The next run asks again.
      } finally {
        inFlight = false;
      }
    };
    const timer = clock.setInterval(() => void run(), PRESENCE_POLL_MS);
    const onAttention = () => void run();
    window.addEventListener('focus', onAttention);
    document.addEventListener('visibilitychange', onAttention);
    const offConnected = realtimeEvents(core.deps.socket).on(RealtimeEvent.connected, (connected) => {
      if (connected) void run();
    });
    stop = () => {
      cancelled = true;
      clock.clearInterval(timer);
      window.removeEventListener('focus', onAttention);
      document.removeEventListener('visibilitychange', onAttention);
      offConnected();
    };
  }

  return {
    /** Called after every change: restarts the poll when the selected visitor changed. */
    follow() {
      const settled = !core.foregroundRunning && !isInboxId(core.selectedId);
      const conversation = settled ? findConversation(core.tabList, core.selectedId) : undefined;
      const visitorId = conversation?.visitorId ?? '';
      const next = conversation && visitorId ? `${conversation.id}|${visitorId}|${conversation.dodavaviId ?? ''}` : '';
      if (next === key) return;
      key = next;
      stop?.();
      stop = undefined;
      if (conversation && visitorId) start(conversation, visitorId);
    },
    dispose() {
      stop?.();
      stop = undefined;
      key = '';
    },
  };
}
