import type { ChatMessage } from '../model/messageTypes';
import { normalizeMessage } from '../model/normalizeMessage';
import { isRecalledRecord } from '../model/recalledRecord';
import { isRecord } from '../../../core/records/readers';
import type { MessageListPort, SendIds } from './sendPort';
import { PendingWaits } from '../../../core/timing/pendingWaits';

/** Waits before each read of the newest messages; each begins when the previous read ended. */
export const CONFIRMATION_WAITS_MS = [300, 900, 1800, 3000] as const;
const CONFIRMATION_LIMIT = 50;
const CONFIRMATION_TIMEOUT_MS = 5000;

export type ListNewest = (
  conversationId: string,
  params: { limit: number; offset: number },
  options: { timeoutMs: number },
) => Promise<{ data?: unknown }>;

/** Equal to the send's client id, or one of its parts ("<id>:part:<n>"). */
export function matchesClientMessageId(candidate: string | undefined, clientMessageId: string): boolean {
  const wanted = clientMessageId.trim();
  const found = (candidate ?? '').trim();
  if (!wanted || !found) return false;
  if (found === wanted) return true;
  return found.startsWith(`${wanted}:part:`) && /^\d+$/.test(found.slice(wanted.length + 6));
}

export const sendKey = (conversationId: string, clientMessageId: string) => `${conversationId}:${clientMessageId}`;

/**
 * Reads a conversation's newest messages after a send whose result never arrived, until its
 * copy shows up. Generations per send key make a superseded round stop silently.
 */
export class SendConfirmations {
  private readonly generations = new Map<string, number>();
  private readonly promises = new Map<string, Promise<ChatMessage[] | undefined>>();
  private readonly waits = new PendingWaits();
  private counter = 0;

  constructor(
    private readonly list: MessageListPort,
    private readonly listNewest: ListNewest,
  ) {}

  /** Ends any round of this send: its results are ignored from now on. */
  end(key: string): void {
    this.generations.delete(key);
  }

  isRunning(key: string): boolean {
    return this.generations.has(key);
  }

  /** The promise of a send's confirmation, removed once read (send-and-close waits for it). */
  take(key: string): Promise<ChatMessage[] | undefined> | undefined {
    const promise = this.promises.get(key);
    this.promises.delete(key);
    return promise;
  }

  start(conversationId: string, ids: SendIds, serverId?: string): Promise<ChatMessage[] | undefined> {
    const key = sendKey(conversationId, ids.clientMessageId);
    this.counter += 1;
    const generation = this.counter;
    this.generations.set(key, generation);
    const promise = this.run(key, generation, conversationId, ids, serverId);
    this.promises.set(key, promise);
    return promise;
  }

  /** Cancels every wait and forgets every round (the page unmounts). */
  dispose(): void {
    this.waits.cancelAll();
    this.generations.clear();
    this.promises.clear();
  }

  /** Forgets the promises only (the signed-in scope changed). */
  dropPromises(): void {
    this.promises.clear();
  }

  private async read(conversationId: string, ids: SendIds, serverId?: string): Promise<ChatMessage[]> {
    try {
      const answer = await this.listNewest(
        conversationId,
        { limit: CONFIRMATION_LIMIT, offset: 0 },
        { timeoutMs: CONFIRMATION_TIMEOUT_MS },
      );
      const records = Array.isArray(answer.data)
        ? answer.data.filter((record) => isRecord(record) && !isRecalledRecord(record))
        : [];
      return records
        .map(normalizeMessage)
        .filter(
          (message) =>
            (serverId && message.id === serverId) ||
            matchesClientMessageId(message.clientMessageId, ids.clientMessageId),
        );
    } catch {
      return [];
    }
  }

  private async run(
    key: string,
    generation: number,
    conversationId: string,
    ids: SendIds,
    serverId?: string,
  ): Promise<ChatMessage[] | undefined> {
    const current = () => this.generations.get(key) === generation;
    for (const ms of CONFIRMATION_WAITS_MS) {
      await this.waits.wait(ms);
      if (!current()) return undefined;
      const found = await this.read(conversationId, ids, serverId);
      if (!current()) return undefined;
      if (found.length > 0) {
        this.list.mergeMessages(conversationId, found);
        this.generations.delete(key);
        return found;
      }
    }
    if (!current()) return undefined;
    this.list.updateMessage(conversationId, ids, { sendStatus: 'unknown', sendError: '' });
    this.generations.delete(key);
    return undefined;
  }
}
