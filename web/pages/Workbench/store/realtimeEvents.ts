import { realtimeEvents, type RealtimeEventHandler } from '../../../core/realtime/dispatcher';
import { RealtimeEvent, type RealtimeEventName } from '../../../core/realtime/events';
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
} from './realtimeConversations';
import { handleVisitorUpdate } from './visitorUpdate';
import type { WorkbenchCore } from './workbenchCore';

const IDENTITY_REFRESH_MS = 200;

const CONVERSATION_EVENTS = [
  RealtimeEvent.conversationNew,
  RealtimeEvent.conversationAssigned,
  RealtimeEvent.queueUpdated,
  RealtimeEvent.conversationClaimed,
  RealtimeEvent.conversationClosed,
] as const;

/**
 * The realtime events the store follows, each applied through the frame buffer; the answer stops
 * them. `refreshAll` is the forced list refresh a reconnection asks for.
 */
export function subscribeToFrames(
  core: WorkbenchCore,
  keys: NoticeKeys,
  buffer: FrameBuffer,
  refreshAll: () => void,
): () => void {
  const events = realtimeEvents(core.deps.socket);
  const { clock } = core.deps;
  const on = <K extends RealtimeEventName>(name: K, handle: RealtimeEventHandler<K>) =>
    events.on(name, (event) => buffer.push(() => handle(event)));
  let identityTimer: unknown;
  const removers = [
    ...CONVERSATION_EVENTS.map((name) => on(name, (event) => upsertFromRealtime(core, keys, event))),
    on(RealtimeEvent.conversationTransfer, (event) => handleTransfer(core, keys, event)),
    on(RealtimeEvent.conversationVisibilityChanged, (event) => handleVisibilityChanged(core, event.fields)),
    on(RealtimeEvent.conversationArchived, (event) => handleArchived(core, event.fields)),
    on(RealtimeEvent.conversationRating, (event) => handleRating(core, event.fields)),
    on(RealtimeEvent.connected, (connected) => handleConnected(core, connected, refreshAll)),
    on(RealtimeEvent.messageNew, (event) => handleMessageNew(core, keys, event.fields)),
    on(RealtimeEvent.messageUpdated, (event) => handleMessageUpdated(core, event.fields)),
    on(RealtimeEvent.messageRecalled, (event) => handleMessageRecalled(core, event.fields)),
    on(RealtimeEvent.visitorTyping, (event) => handleTyping(core, event.fields)),
    on(RealtimeEvent.visitorUpdate, (event) => handleVisitorUpdate(core, event.fields)),
    on(RealtimeEvent.visitorIdentitySettingsUpdated, () => {
      clock.clearTimeout(identityTimer);
      // The silent load applies its own result and failure.
      identityTimer = clock.setTimeout(() => void loadTab(core, core.tab, { silent: true }), IDENTITY_REFRESH_MS);
    }),
  ];
  return () => {
    for (const remove of removers) remove();
    clock.clearTimeout(identityTimer);
  };
}
