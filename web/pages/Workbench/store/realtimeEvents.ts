import type { FrameBuffer } from './frameBuffer';
import { loadTab } from './loadTab';
import { handleMessageNew, handleMessageRecalled, handleTyping } from './messageFrames';
import { handleMessageUpdated } from './messageUpdated';
import type { NoticeKeys } from './noticeKeys';
import {
  handleArchived,
  handleConnected,
  handleRating,
  handleTransfer,
  handleVisibilityChanged,
  upsertFromRealtime,
  type FramePayload,
} from './realtimeConversations';
import { handleVisitorUpdate } from './visitorUpdate';
import type { WorkbenchCore } from './workbenchCore';

const IDENTITY_REFRESH_MS = 200;

const CONVERSATION_FRAMES = [
  'conversation.new',
  'conversation.assigned',
  'queue.updated',
  'conversation.claimed',
  'conversation.closed',
];

/**
 * The socket frames the store follows, each applied through the frame buffer; the answer stops
 * them. `refreshAll` is the forced list refresh a reconnection asks for.
 */
export function subscribeToFrames(
  core: WorkbenchCore,
  keys: NoticeKeys,
  buffer: FrameBuffer,
  refreshAll: () => void,
): () => void {
  const { socket, clock } = core.deps;
  const on = (type: string, handle: (payload: FramePayload) => void) =>
    socket.on(type, (value: unknown) => {
      const payload = (value && typeof value === 'object' ? value : {}) as FramePayload;
      buffer.push(() => handle(payload));
    });
  let identityTimer: unknown;
  const subscriptions = [
    ...CONVERSATION_FRAMES.map((type) => on(type, (payload) => upsertFromRealtime(core, keys, payload))),
    on('conversation.transfer', (payload) => handleTransfer(core, keys, payload)),
    on('conversation.visibility_changed', (payload) => handleVisibilityChanged(core, payload)),
    on('conversation.archived', (payload) => handleArchived(core, payload)),
    on('conversation.rating', (payload) => handleRating(core, payload)),
    socket.on('connected', (value: unknown) => buffer.push(() => handleConnected(core, value, refreshAll))),
    on('message.new', (payload) => handleMessageNew(core, keys, payload)),
    on('message.updated', (payload) => handleMessageUpdated(core, payload)),
    on('message.recalled', (payload) => handleMessageRecalled(core, payload)),
    on('visitor.typing', (payload) => handleTyping(core, payload)),
    on('visitor.update', (payload) => handleVisitorUpdate(core, payload)),
    on('visitor.identity.settings.updated', (payload) => {
      if (typeof payload.styleId !== 'string' || !payload.styleId) return;
      clock.clearTimeout(identityTimer);
      // The silent load applies its own result and failure.
      identityTimer = clock.setTimeout(() => void loadTab(core, core.tab, { silent: true }), IDENTITY_REFRESH_MS);
    }),
  ];
  return () => {
    for (const unsubscribe of subscriptions) unsubscribe();
    clock.clearTimeout(identityTimer);
  };
}
