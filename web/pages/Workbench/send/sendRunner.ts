import { SendConfirmations, sendKey } from './confirmation';
import { EchoClock, type EchoAttachment } from './localEcho';
import { NotSubmittedError, isResultUnknownError, sendErrorText } from './sendErrors';
import type { SendPipelineDeps } from './sendPipeline';
import type { SendIds } from './sendPort';
import { createConversationSendQueue } from './sendQueue';
import { applySendResult, type SentContent } from './sendResult';
import { sentRowText } from './sentRowText';
import { uploadResultToAttachment } from './uploadResult';
import type { ChatMessage, SendBatchSummary } from '../model/messageTypes';

export interface SendJob {
  conversationId: string;
  ids: SendIds;
  sent: SentContent;
}

/** A send that is not through: its echo, pending (its result unknown) or failed. */
function unsentSummary(job: SendJob, message: ChatMessage | undefined, failed: boolean): SendBatchSummary {
  return {
    baseClientMessageId: job.ids.clientMessageId,
    messages: message ? [message] : [],
    requiredDeliveredMessageIds: [],
    expectedTotal: 1,
    completed: false,
    accepted: false,
    final: failed,
    successful: false,
    failedMessages: failed && message ? [message] : [],
    pendingMessages: !failed && message ? [message] : [],
  };
}

/**
 * The steps every send takes: its local echo, its run in the conversation's queue, its upload,
 * and its failure or the confirmation read for a result that never arrived.
 */
export function createSendRunner(deps: SendPipelineDeps) {
  const clock = new EchoClock();
  const confirmations = new SendConfirmations(deps.list, deps.api.listMessages);
  const queue = createConversationSendQueue({
    beforeEnqueue: deps.dismissConversationNotices,
    afterTask: deps.checkReplyState,
  });
  const targets = { list: deps.list, rows: deps.rows, reloadTab: deps.reloadTab };

  const mark = (job: SendJob, patch: Partial<ChatMessage>) =>
    deps.list.updateMessage(job.conversationId, job.ids, patch);

  function makeEcho(conversationId: string, sent: SentContent): SendJob {
    const agent = deps.agent();
    sent.agentName = agent.name || '客服';
    sent.agentAvatarUrl = agent.avatarUrl;
    const echo = clock.create(conversationId, deps.list.messages(conversationId), sent);
    deps.list.insertEcho(conversationId, echo);
    deps.rows.setRowLastMessage(conversationId, sentRowText(sent.contentHtml, sent.content));
    return { conversationId, ids: { localId: echo.id ?? '', clientMessageId: echo.clientMessageId ?? '' }, sent };
  }

  function handleFailure(job: SendJob, error: unknown, allowUnknown: boolean, serverId?: string): SendBatchSummary {
    const key = sendKey(job.conversationId, job.ids.clientMessageId);
    const summary = (message: ChatMessage | undefined, failed: boolean) => unsentSummary(job, message, failed);
    const held = () =>
      deps.list
        .messages(job.conversationId)
        .find((message) => message.id === job.ids.localId || message.clientMessageId === job.ids.clientMessageId);
    if (allowUnknown && isResultUnknownError(error)) {
      mark(job, { sendStatus: 'unknown', sendError: '' });
      // The confirmation shows on the echo; send-and-close takes its promise when it needs it.
      void confirmations.start(job.conversationId, job.ids, serverId);
      return summary(held(), false);
    }
    confirmations.end(key);
    mark(job, { sendStatus: 'failed', sendError: sendErrorText(error) });
    return summary(held(), true);
  }

  /**
   * Runs one send in the conversation's queue; `submit` tells whether the request left. Never
   * rejects: the outcome shows on the send's echo, so callers may drop it.
   */
  function enqueue(
    job: SendJob,
    send: (submitted: () => void) => Promise<unknown>,
    serverId?: string,
  ): Promise<SendBatchSummary> {
    return queue.enqueue(job.conversationId, async () => {
      mark(job, { sendStatus: 'sending' });
      let submitted = false;
      try {
        const answer = await send(() => {
          submitted = true;
        });
        confirmations.end(sendKey(job.conversationId, job.ids.clientMessageId));
        return applySendResult(targets, job.conversationId, job.ids, answer, job.sent);
      } catch (error) {
        return handleFailure(job, error, submitted && !(error instanceof NotSubmittedError), serverId);
      }
    });
  }

  async function upload(job: SendJob, kind: string, file: File) {
    let answer: unknown;
    try {
      answer = await deps.api.uploadConversationAsset(job.conversationId, kind, file);
    } catch (error) {
      throw new NotSubmittedError(sendErrorText(error));
    }
    const local = job.sent.attachment as EchoAttachment;
    const uploaded = uploadResultToAttachment(answer, local);
    job.sent.attachment = uploaded.attachment;
    mark(job, { attachment: uploaded.attachment });
    return uploaded;
  }

  return { confirmations, targets, mark, makeEcho, enqueue, upload };
}

export type SendRunner = ReturnType<typeof createSendRunner>;
