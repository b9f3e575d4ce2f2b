import { CommandFailure, type CommandHandler as HubHandler } from '../realtime/commands';
import { commandHandlers } from './index';

interface Envelope {
  ok?: boolean;
  message?: string;
  code?: string;
  data?: unknown;
}

/**
 * The data set's command answers in the form the socket hub calls: the result's data, or a
 * CommandFailure for its "error" frame. A refusal (4xx) surely stored nothing, so it says the
 * message was not submitted. `deviceOf` names the device a connection was opened with.
 */
export function hubCommandHandlers(deviceOf: (connectionId: string) => string | undefined): Record<string, HubHandler> {
  return Object.fromEntries(
    Object.entries(commandHandlers).map(([name, handle]) => [
      name,
      (context): unknown => {
        const reply = handle({ ...context, deviceId: deviceOf(context.connectionId) });
        const body = (reply.body ?? {}) as Envelope;
        if (reply.status >= 200 && reply.status < 300 && body.ok !== false) return body.data;
        const refused = reply.status >= 400 && reply.status < 500;
        throw new CommandFailure(body.message ?? '实时操作失败', body.code ?? '', reply.status, refused, body.data);
      },
    ]),
  );
}
