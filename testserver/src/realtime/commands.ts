import type { Agent } from '../data/seed';
import type { ServerState } from '../state';

/** What a command handler sees of one command frame. */
export interface CommandContext {
  state: ServerState;
  agent: Agent;
  connectionId: string;
  conversationId: string;
  payload: Record<string, unknown>;
}

export type CommandHandler = (context: CommandContext) => unknown;

/** A command the server refuses: answered with an "error" frame. */
export class CommandFailure extends Error {
  constructor(
    message: string,
    readonly code: string,
    readonly status = 400,
    readonly messageNotSubmitted = false,
    readonly data?: unknown,
  ) {
    super(message);
  }
}

/** The commands a connection advertises by default: every one answered, and cancelling reads. */
export function defaultCapabilities(handlers: Record<string, CommandHandler>): string[] {
  return [...Object.keys(handlers).map((name) => `${name}.v1`), 'command.cancel.v1'];
}
