import type { NotificationOpen, Unsubscribe } from '../core/desktopPort/bridgeTypes';
import type { NimbrelApi } from './nimbrel';
import { createSerialQueue } from './serialQueue';
import { asRecord, trimmedString } from '../core/records/readers';
import { SHELL_COMMANDS, SHELL_EVENTS } from '../core/desktopPort/shellSeam';

/** Shared by every subscription of the page, so one activation runs its handler only once. */
export interface ActivationRecord {
  lastHandled: number;
}

/** A positive safe integer from a number or numeric text; anything else is no id. */
export function readActivationId(value: unknown): number | undefined {
  const id = typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : NaN;
  return Number.isSafeInteger(id) && id > 0 ? id : undefined;
}

/**
 * Subscribes to toast clicks of one scope: sets the scope in the shell, then handles the shell's
 * events and the open that was pending before the page listened, strictly in order.
 */
export async function subscribeNotificationOpen(
  api: NimbrelApi,
  record: ActivationRecord,
  scope: string,
  handler: (open: NotificationOpen) => void,
): Promise<Unsubscribe> {
  const notificationScope = scope.trim();
  if (!notificationScope) return () => undefined;
  await api.invoke(SHELL_COMMANDS.setNotificationOpenScope, { notificationScope });

  const enqueue = createSerialQueue();
  const acknowledge = (activationId: number) =>
    api.invoke(SHELL_COMMANDS.ackNotificationOpen, { activationId }).then(
      () => undefined,
      () => undefined,
    );

  // Never rejects: an acknowledgement keeps its own failure, and a failing handler leaves the open pending.
  const handle = async (item: unknown) => {
    const payload = asRecord(item);
    const conversationId = trimmedString(payload.conversationId);
    const openScope = trimmedString(payload.notificationScope);
    if (!conversationId || !openScope) return;
    const activationId = readActivationId(payload.activationId);
    if (activationId !== undefined && activationId <= record.lastHandled) {
      await acknowledge(activationId);
      return;
    }
    try {
      handler(
        activationId === undefined
          ? { conversationId, notificationScope: openScope }
          : { conversationId, notificationScope: openScope, activationId },
      );
    } catch {
      // The shell keeps the open pending for the next subscription.
      return;
    }
    if (activationId === undefined) return;
    record.lastHandled = activationId;
    await acknowledge(activationId);
  };

  // Each open is handled in turn; none of them rejects.
  const unlisten = await api.listen(SHELL_EVENTS.notificationOpen, (payload) => void enqueue(() => handle(payload)));
  const pending = await api.invoke(SHELL_COMMANDS.getPendingNotificationOpen).catch(() => null);
  await enqueue(() => handle(pending));
  return unlisten;
}
