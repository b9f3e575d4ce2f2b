import { RECONNECT_SUMMARY_ID } from '../../core/notificationScope';
import { countOf } from '../../core/presence';
import { asRecord } from '../../core/records/readers';
import type { MessageNoticeRequest } from '../../notify';

/** The unread conversation count of a badges record: its conversation count, else the workbench menu's. */
export function unreadCountOf(badges: unknown): number {
  const record = asRecord(badges);
  return countOf(record.conversationUnreadCount ?? asRecord(record.menu).workbench);
}

export interface ReconnectSummaryDeps {
  /** The newest unread count the page heard from the server (its badges may be older). */
  unreadCount(): number;
  refresh(): Promise<{ data?: unknown }>;
  /** Whether the agent still takes notices when the refresh answers (not offline, realtime on). */
  takesNotices(): boolean;
  scope(): string;
  notify(request: MessageNoticeRequest): void;
  now(): number;
}

/**
 * Tells the agent how many messages came in while the connection was down. Each update is one
 * observation of the sign-in and connection state; the answer cancels the refresh it started.
 */
export function createReconnectSummary(deps: ReconnectSummaryDeps) {
  let wasConnected = false;
  // Only a connection that came back after a loss is summarised: an update while the connection
  // stayed up (the agent's merchant id filled in, say) has nothing to report.
  let lossSeen = false;
  let baseline = 0;
  return function update(signedIn: boolean, connected: boolean): () => void {
    let live = true;
    const cancel = () => {
      live = false;
    };
    if (!signedIn) {
      wasConnected = false;
      lossSeen = false;
      baseline = 0;
    } else if (!connected) {
      if (wasConnected) {
        baseline = deps.unreadCount();
        lossSeen = true;
      }
    } else if (!wasConnected) {
      wasConnected = true;
    } else if (lossSeen) {
      lossSeen = false;
      const before = baseline;
      deps.refresh().then(
        (reply) => {
          if (!live || !deps.takesNotices()) return;
          const count = unreadCountOf(asRecord(reply.data).badges);
          const delta = count - before;
          baseline = count;
          if (delta <= 0) return;
          const at = new Date(deps.now()).toISOString();
          deps.notify({
            conversationId: RECONNECT_SUMMARY_ID,
            messageId: `reconnect-summary-${at}`,
            emittedAt: at,
            scope: deps.scope(),
            visitor: '连接已恢复',
            content: `断线期间有 ${delta} 条新消息，请及时查看。`,
          });
        },
        () => undefined,
      );
    }
    return cancel;
  };
}
