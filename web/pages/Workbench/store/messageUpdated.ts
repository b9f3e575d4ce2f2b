import { applyMessageActivity } from '../model/conversationActivity';
import { mergeMessageIntoList } from '../model/messageMerge';
import { mergeQuote } from '../model/messageQuote';
import type { ChatMessage } from '../model/messageTypes';
import { normalizeMessage } from '../model/normalizeMessage';
import { isRecord, read, textOf } from '../../../core/records/readers';
import { updateConversation } from './conversationLists';
import type { FramePayload } from './realtimeConversations';
import type { WorkbenchCore } from './workbenchCore';

const recordOf = (payload: FramePayload): unknown =>
  [payload.message, read(payload, 'data.message'), payload.data].find(isRecord) ?? payload;

/** The update's client id names the entry: equal after trimming, or one part of the entry's send. */
export function matchesClientMessageId(update: string | undefined, entry: string | undefined): boolean {
  const wanted = (update ?? '').trim();
  const held = (entry ?? '').trim();
  if (!wanted || !held) return false;
  return wanted === held || new RegExp(`^${escapeRegExp(held)}:part:\\d+$`).test(wanted);
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** A delivery report of a held message: its delivery state changes, never what it says or who sent it. */
export function handleMessageUpdated(core: WorkbenchCore, payload: FramePayload): void {
  const record = recordOf(payload);
  const update = normalizeMessage(record);
  const id = update.conversationId || textOf(read(payload, 'conversationId')) || textOf(read(record, 'conversationId'));
  if (!id || !update.id) return;
  core.tabList = updateConversation(core.tabList, id, (entry) => applyMessageActivity(entry, record));
  core.cache = updateConversation(core.cache, id, (entry) => applyMessageActivity(entry, record));
  core.changed();
  const held = core.messages.get(id);
  const entry = held?.find(
    (message) => message.id === update.id || matchesClientMessageId(update.clientMessageId, message.clientMessageId),
  );
  if (!held || !entry || (!update.channelDelivery && !update.delivery)) return;
  const merged: ChatMessage = {
    ...entry,
    ...update,
    content: entry.content,
    contentHtml: entry.contentHtml,
    type: entry.type,
    senderType: entry.senderType,
    from: entry.from,
    quotedMessage: mergeQuote(entry.quotedMessage, update.quotedMessage),
  };
  core.setMessages(id, mergeMessageIntoList(held, merged));
}
