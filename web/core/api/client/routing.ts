/**
 * The seam to command-first routing: every operation of the client reaches the realtime
 * command channel, `postAction` and the shared in-flight reads through this module only.
 */
import { commandChannel, type CommandOptions } from '../../realtime/commandChannel';

export { postAction, wrapCommandResult } from '../commandRouting';
export { badgesFlight, bootstrapFlight, shareIdentityRead, systemMessagesFlight } from '../sharedReads';
export type { CommandOptions };

/** Asks the command channel; nothing back means the command is not advertised. */
export function askCommand(
  command: string,
  conversationId: string,
  payload: unknown,
  signal?: AbortSignal,
  options?: CommandOptions,
): Promise<unknown> | undefined {
  return commandChannel.request(command, conversationId, payload, signal, options);
}
