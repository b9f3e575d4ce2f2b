import type { ApiResult } from '../../../core/api/apiError';
import type { OutgoingMessage, SendableFile } from '../../../core/api/client/messages';
import { previewText } from '../../../core/text/richText';
import type { ComposerAsset, DraftSnapshot, LocalAssetKind } from '../composer/draftTypes';
import { isDeliveryRetryable } from '../model/messageDelivery';
import { attachmentSentText } from '../model/messageHistory';
import { isLocalEchoId } from '../model/messageIdentity';
import type { ChatMessage, QuotedMessage, SendBatchSummary } from '../model/messageTypes';
import { sendKey, type ListNewest } from './confirmation';
import { makeClientId, type EchoAttachment } from './localEcho';
import { ATTACHMENT_GONE_TEXT, NOT_RETRYABLE_TEXT, NotSubmittedError, WAIT_FOR_VISITOR_TEXT } from './sendErrors';
import type { ConversationRowPort, MessageListPort, SendIds } from './sendPort';
import { isDiscardableSend } from './keptSends';
import { applySendResult, type SentContent } from './sendResult';
import { createSendRunner, type SendJob, type SendRunner } from './sendRunner';

export interface SendApi {
  sendConversationMessage(conversationId: string, message: OutgoingMessage): Promise<ApiResult<unknown>>;
  uploadConversationAsset(conversationId: string, kind: string, file: Blob): Promise<ApiResult<unknown>>;
  sendUploadedFile(
    conversationId: string,
    file: SendableFile,
    clientMessageId?: string,
    quotedMessageId?: string,
  ): Promise<ApiResult<unknown>>;
  retryConversationMessage(
    conversationId: string,
    messageId: string,
    clientRequestId?: string,
  ): Promise<ApiResult<unknown>>;
  listMessages: ListNewest;
}

/** The draft side of a send: each snapshot is sent once, and empties the draft it came from. */
export interface SnapshotClaims {
  claim(snapshot: DraftSnapshot): boolean;
  consume(snapshot: DraftSnapshot): boolean;
}

export interface SendPipelineDeps {
  api: SendApi;
  list: MessageListPort;
  rows: ConversationRowPort;
  drafts: SnapshotClaims;
  /** The signed-in agent's name and avatar for echoes. */
  agent: () => { name?: string; avatarUrl?: string };
  /** False once the workbench's scope is no longer the signed-in scope. */
  isScopeCurrent: () => boolean;
  /** The draft of this conversation was emptied by a send: forget its quote, reload the editor. */
  onDraftConsumed: (conversationId: string) => void;
  stopTyping: (conversationId: string) => void;
  dismissConversationNotices: (conversationId: string) => void;
  checkReplyState: (conversationId: string) => void;
  /** Reloads the current tab without a message. */
  reloadTab: () => void;
  /** The file of an unsent echo that came back without it (after a reload), if the device kept it. */
  keptFile?: (conversationId: string, clientMessageId: string) => Promise<File | undefined>;
  warn: (text: string) => void;
}

const revokeBlob = (url: string | undefined, keep: string | undefined) => {
  if (url && url.startsWith('blob:') && url !== keep) URL.revokeObjectURL(url);
};

function quickReplyContent(asset: ComposerAsset): { text: string; html: string; attachment?: EchoAttachment } {
  const html = asset.contentHtml ?? '';
  const parts = asset.parts ?? [];
  const media = parts.length === 1 && parts[0] && parts[0].kind !== 'text' ? parts[0] : undefined;
  if (media && (media.kind === 'image' || media.kind === 'video')) {
    return {
      text: media.kind === 'image' ? '[图片]' : '[视频]',
      html,
      attachment: { name: asset.name, size: asset.size, url: asset.url || media.url, type: media.kind },
    };
  }
  return { text: previewText(html, '') || '[快捷回复]', html };
}

function retryIds(message: ChatMessage): SendIds {
  const localId = message.id ?? '';
  const clientMessageId =
    message.clientMessageId || (isLocalEchoId(localId) ? localId.slice('local-'.length) : localId);
  return { localId, clientMessageId };
}

/** How a failed or unconfirmed message goes out again, by what is left of it. */
function resendRequest(
  deps: SendPipelineDeps,
  upload: SendRunner['upload'],
  job: SendJob,
  message: ChatMessage,
): (submitted: () => void) => Promise<unknown> {
  const { conversationId, ids } = job;
  const attachment = message.attachment as EchoAttachment | undefined;
  const quotedMessageId = message.quotedMessage?.id;
  const serverMessage = !isLocalEchoId(message.id);
  return async (submitted) => {
    if (serverMessage) {
      const legacy = message.channelDelivery;
      if (legacy?.retryable === false) throw new NotSubmittedError(message.sendError || WAIT_FOR_VISITOR_TEXT);
      submitted();
      return deps.api.retryConversationMessage(conversationId, message.id ?? '', makeClientId());
    }
    if (message.contentHtml) {
      submitted();
      return deps.api.sendConversationMessage(conversationId, {
        content: message.contentHtml,
        messageType: 'text',
        clientMessageId: ids.clientMessageId,
        quotedMessageId,
      });
    }
    if (message.type !== 'text' && attachment?.id) {
      submitted();
      const file = { id: attachment.id, name: attachment.name, mediaType: attachment.type };
      return deps.api.sendUploadedFile(conversationId, file, ids.clientMessageId, quotedMessageId);
    }
    const sourceFile =
      message.type !== 'text' && attachment
        ? (attachment.sourceFile ?? (await deps.keptFile?.(conversationId, ids.clientMessageId)))
        : undefined;
    if (attachment && sourceFile) {
      const uploaded = await upload(job, attachment.type, sourceFile);
      submitted();
      const answer = await deps.api.sendUploadedFile(
        conversationId,
        uploaded.file,
        ids.clientMessageId,
        quotedMessageId,
      );
      revokeBlob(attachment.url, uploaded.attachment.url);
      return answer;
    }
    if (message.type !== 'text') throw new NotSubmittedError(ATTACHMENT_GONE_TEXT);
    submitted();
    return deps.api.sendConversationMessage(conversationId, {
      content: message.contentHtml || message.content,
      messageType: message.type || 'text',
      clientMessageId: ids.clientMessageId,
      quotedMessageId,
    });
  };
}

/**
 * Turns drafts into messages: a local echo at once, the sends of one conversation one after
 * another, the server's copies in place of the echoes, confirmation reads for results that
 * never arrived, and retries that reuse the send's client id.
 */
export function createSendPipeline(deps: SendPipelineDeps) {
  const { confirmations, targets, makeEcho, enqueue, upload } = createSendRunner(deps);

  function sendText(
    conversationId: string,
    text: string,
    html: string | undefined,
    attachment?: EchoAttachment,
    quote?: QuotedMessage,
  ) {
    const job = makeEcho(conversationId, { content: text, contentHtml: html, attachment, quote });
    return enqueue(job, (submitted) => {
      submitted();
      return deps.api.sendConversationMessage(conversationId, {
        content: html || text,
        messageType: 'text',
        clientMessageId: job.ids.clientMessageId,
        quotedMessageId: quote?.id,
      });
    });
  }

  function sendFile(conversationId: string, asset: ComposerAsset, quote?: QuotedMessage) {
    if (asset.source === 'quick-reply') {
      const content = quickReplyContent(asset);
      return sendText(conversationId, content.text, content.html, content.attachment, quote);
    }
    const kind = asset.kind as LocalAssetKind;
    const attachment: EchoAttachment = { name: asset.name, size: asset.size, url: asset.url, type: kind };
    if (asset.file) attachment.sourceFile = asset.file;
    const job = makeEcho(conversationId, { content: attachmentSentText(attachment, kind), attachment, quote });
    // The upload starts now, so files upload while earlier sends of the queue are still out.
    const uploading = asset.file
      ? upload(job, kind, asset.file)
      : Promise.reject(new NotSubmittedError(ATTACHMENT_GONE_TEXT));
    uploading.catch(() => undefined);
    return enqueue(job, async (submitted) => {
      const uploaded = await uploading;
      submitted();
      return deps.api.sendUploadedFile(conversationId, uploaded.file, job.ids.clientMessageId, quote?.id);
    });
  }

  function sendDraftSnapshot(snapshot: DraftSnapshot, quote?: QuotedMessage): Promise<SendBatchSummary>[] {
    if (!deps.isScopeCurrent()) return [];
    if (!deps.drafts.claim(snapshot)) return [];
    if (deps.drafts.consume(snapshot)) deps.onDraftConsumed(snapshot.conversationId);
    deps.stopTyping(snapshot.conversationId);
    return snapshot.entries.map((entry, index) => {
      const entryQuote = index === 0 ? quote : undefined;
      if (entry.kind === 'text') return sendText(snapshot.conversationId, entry.text, undefined, undefined, entryQuote);
      return sendFile(snapshot.conversationId, entry.file, entryQuote);
    });
  }

  /** Sends a failed or unconfirmed message again under its own client id. */
  function retryMessage(conversationId: string, message: ChatMessage): Promise<SendBatchSummary> | undefined {
    if (message.from !== 'agent') return undefined;
    if (!isDeliveryRetryable(message.delivery)) {
      if (message.delivery?.state !== 'unknown') deps.warn(NOT_RETRYABLE_TEXT);
      return undefined;
    }
    const ids = retryIds(message);
    if (message.sendStatus === 'unknown') confirmations.end(sendKey(conversationId, ids.clientMessageId));
    const attachment = message.attachment as EchoAttachment | undefined;
    const job: SendJob = {
      conversationId,
      ids,
      sent: { content: message.content, contentHtml: message.contentHtml, attachment, quote: message.quotedMessage },
    };
    deps.list.updateMessage(conversationId, ids, {
      sendStatus: 'queued',
      sendError: undefined,
      clientMessageId: ids.clientMessageId,
    });
    const serverId = isLocalEchoId(message.id) ? undefined : message.id;
    return enqueue(job, resendRequest(deps, upload, job, message), serverId);
  }

  /** The agent gives up a send that failed or stayed unconfirmed: its echo and its confirmation end. */
  function discardSend(conversationId: string, message: ChatMessage): void {
    if (!isDiscardableSend(message)) return;
    confirmations.end(sendKey(conversationId, message.clientMessageId ?? ''));
    deps.list.removeMessages(conversationId, [message.id ?? '']);
  }

  return {
    sendDraftSnapshot,
    retryMessage,
    discardSend,
    /** The confirmation of a send, by conversation and client id; removed once taken. */
    takeConfirmation: (conversationId: string, clientMessageId: string) =>
      confirmations.take(sendKey(conversationId, clientMessageId)),
    /** Puts a server answer into the thread (the rating invitation uses it too). */
    applySendResult: (conversationId: string, ids: SendIds, answer: unknown, sent: SentContent) =>
      applySendResult(targets, conversationId, ids, answer, sent),
    scopeChanged: () => confirmations.dropPromises(),
    dispose: () => confirmations.dispose(),
  };
}

export type SendPipeline = ReturnType<typeof createSendPipeline>;
