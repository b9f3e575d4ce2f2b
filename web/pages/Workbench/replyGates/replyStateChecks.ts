import type { ApiResult } from '../../../core/api/apiError';
import type { ReplyState } from '../../../core/api/client/conversations';
import { isResultUnknownError } from '../send/sendErrors';
import { REPLY_STATE_CHANNELS } from './replyGate';
import { PendingWaits } from '../../../core/timing/pendingWaits';

/** Waits before the first, second and third attempt of a check. */
export const REPLY_STATE_WAITS_MS = [0, 600, 1800] as const;

export interface ReplyStateEntry {
  state?: ReplyState;
  checking: boolean;
  failed: boolean;
}

/** Worth another attempt: the result is open, or the server was busy or unreachable. */
export function isRetryableError(error: unknown): boolean {
  if (isResultUnknownError(error)) return true;
  if (!(error instanceof Error)) return true;
  const status = (error as { status?: unknown }).status;
  if (typeof status !== 'number' || !(status > 0)) return true;
  return status === 429 || status >= 500;
}

export interface ReplyStateDeps {
  getReplyState: (conversationId: string) => Promise<ApiResult<ReplyState>>;
  /** The channel of a held conversation. */
  channelOf: (conversationId: string) => string | undefined;
  /** Each change of an entry (the banner and the policy follow it). */
  onChange: (conversationId: string) => void;
}

/**
 * Fetches each conversation's reply state, up to three attempts, one check at a time per
 * conversation; a forced check starts a new generation whose results win.
 */
export class ReplyStateChecks {
  private readonly entries = new Map<string, ReplyStateEntry>();
  private readonly generations = new Map<string, number>();
  private readonly running = new Map<string, Promise<boolean>>();
  private readonly waits = new PendingWaits();
  private counter = 0;

  constructor(private readonly deps: ReplyStateDeps) {}

  entry(conversationId: string): ReplyStateEntry {
    return this.entries.get(conversationId) ?? { checking: false, failed: false };
  }

  /** Never rejects: a failure shows on the entry (the banner), so callers may drop it. */
  check(conversationId: string, channel?: string, options: { force?: boolean } = {}): Promise<boolean> {
    const chosen = channel || this.deps.channelOf(conversationId) || '';
    if (!REPLY_STATE_CHANNELS.has(chosen)) return Promise.resolve(false);
    const joined = this.running.get(conversationId);
    if (joined && !options.force) return joined;
    this.counter += 1;
    const generation = this.counter;
    this.generations.set(conversationId, generation);
    this.update(conversationId, { checking: true, failed: false });
    const promise = this.run(conversationId, generation).finally(() => {
      if (this.generations.get(conversationId) === generation) this.update(conversationId, { checking: false });
      if (this.running.get(conversationId) === promise) this.running.delete(conversationId);
    });
    this.running.set(conversationId, promise);
    return promise;
  }

  /** Cancels every wait and forgets every generation and running check (the page unmounts). */
  dispose(): void {
    this.waits.cancelAll();
    this.generations.clear();
    this.running.clear();
  }

  private update(conversationId: string, patch: Partial<ReplyStateEntry>) {
    this.entries.set(conversationId, { ...this.entry(conversationId), ...patch });
    this.deps.onChange(conversationId);
  }

  private async run(conversationId: string, generation: number): Promise<boolean> {
    const current = () => this.generations.get(conversationId) === generation;
    for (const ms of REPLY_STATE_WAITS_MS) {
      await this.waits.wait(ms);
      if (!current()) return false;
      try {
        const answer = await this.deps.getReplyState(conversationId);
        if (!current()) return false;
        this.update(conversationId, { state: answer.data ?? {}, failed: false });
        return true;
      } catch (error) {
        if (!current()) return false;
        this.update(conversationId, { state: undefined });
        if (!isRetryableError(error)) break;
      }
    }
    if (!current()) return false;
    this.update(conversationId, { state: undefined, failed: true });
    return false;
  }
}
