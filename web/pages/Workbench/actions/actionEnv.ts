import type { ApiResult } from '../../../core/api/apiError';
import type { ApiClientOperations } from '../../../core/api/client';
import type { Actor } from './guards';

/** The server operations the conversation actions call. */
export type ActionsApi = Pick<
  ApiClientOperations,
  | 'closeConversation'
  | 'claimConversation'
  | 'transferConversation'
  | 'inviteRating'
  | 'blockConversation'
  | 'unblockConversation'
  | 'archiveChatConversations'
  | 'hideRecentConversations'
  | 'tagConversation'
  | 'removeConversationTag'
>;

/** A confirmation dialog; it stays busy while `onOk`'s promise runs and stays open when it rejects. */
export interface ConfirmDialog {
  title: string;
  content: string;
  okText: string;
  danger: boolean;
  /** While `onOk` runs the dialog cannot be cancelled, not even by the Escape key. */
  lockedWhileRunning?: boolean;
  onOk(): Promise<unknown>;
}

export interface ActionsEnv {
  api: ActionsApi;
  actor(): Actor;
  confirm(dialog: ConfirmDialog): void;
  /** The common runner: loading notice, success toast of the result's message, error toast; rejects only with `throwOnError`. */
  run<T>(
    action: Promise<ApiResult<T>>,
    options?: { loading?: string | false; success?: boolean; throwOnError?: boolean },
  ): Promise<ApiResult<T> | undefined>;
  refreshPresence(): void;
  /** The conversation's composer draft is thrown away (after a close). */
  discardDraft(conversationId: string): void;
  newRequestId(): string;
}

/** A close's idempotency id: a random UUID where the platform offers one. */
export function newClientRequestId(now: number = Date.now()): string {
  const cryptoApi = globalThis.crypto as Crypto | undefined;
  if (cryptoApi && typeof cryptoApi.randomUUID === 'function') return cryptoApi.randomUUID();
  return `desktop-${now}-${Math.random().toString(36).slice(2)}`;
}
