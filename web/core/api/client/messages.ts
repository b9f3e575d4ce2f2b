import type { ApiResult } from '../apiError';
import type { ConversationMessage } from './conversations';
import { commandFirst } from './commandFirst';
import { conversationPath, idSegment } from './paths';
import { postAction } from './routing';
import { requestUploadSignature } from './uploads';
import { uploadSignedFile, type UploadedFile } from '../upload';

export type MessageType = 'text' | 'image' | 'video' | 'voice' | 'file';

export interface OutgoingMessage {
  content?: string;
  messageType?: MessageType | string;
  attachmentIds?: string[];
  clientMessageId?: string;
  quotedMessageId?: string;
}

/** The message record: the same object is the command payload and the REST body. */
export function buildMessageRecord(message: OutgoingMessage): Record<string, unknown> {
  const record: Record<string, unknown> = {
    content: message.content ?? '',
    messageType: message.messageType || 'text',
    attachmentIds: message.attachmentIds ?? [],
    clientMessageId: message.clientMessageId || `message-${Date.now()}-${Math.random().toString(36).slice(2)}`,
  };
  if (message.quotedMessageId) record.quotedMessageId = message.quotedMessageId;
  return record;
}

export async function sendConversationMessage(
  id: string,
  message: OutgoingMessage,
): Promise<ApiResult<ConversationMessage>> {
  const path = `${conversationPath(id)}/messages`;
  const record = buildMessageRecord(message);
  return commandFirst<ConversationMessage>(
    { command: 'message.send', conversationId: id, payload: record, message: '消息已发送' },
    () => postAction<ConversationMessage>(path, record),
  );
}

/** The attachment kind of an uploaded file, as a message type. */
export function attachmentMessageType(file: { mediaType?: string; type?: string }): MessageType {
  const kind = file.mediaType || file.type || 'file';
  if (kind === 'image' || kind === 'video') return kind;
  if (kind === 'voice' || kind === 'audio') return 'voice';
  return 'file';
}

export async function uploadConversationAsset(
  conversationId: string,
  mediaType: string,
  file: Blob,
): Promise<ApiResult<UploadedFile>> {
  const signature = await requestUploadSignature({
    app: 'ondaro',
    mediaType: mediaType === 'voice' ? 'audio' : mediaType,
    scene: 'chat',
    conversationId,
  });
  return uploadSignedFile(signature, file);
}

export interface SendableFile {
  id: string;
  name?: string;
  mediaType?: string;
  type?: string;
}

export function sendUploadedFile(
  id: string,
  file: SendableFile,
  clientMessageId?: string,
  quotedMessageId?: string,
): Promise<ApiResult<ConversationMessage>> {
  return sendConversationMessage(id, {
    content: '',
    messageType: attachmentMessageType(file),
    attachmentIds: [file.id],
    clientMessageId,
    quotedMessageId,
  });
}

const messagePath = (id: string, messageId: string) =>
  `${conversationPath(id)}/messages/${idSegment(messageId, '消息')}`;

export async function recallConversationMessage(
  id: string,
  messageId: string,
  clientRequestId?: string,
): Promise<ApiResult> {
  return postAction(`${messagePath(id, messageId)}/recall`, { clientRequestId });
}

export async function retryConversationMessage(
  id: string,
  messageId: string,
  clientRequestId?: string,
): Promise<ApiResult<ConversationMessage>> {
  return postAction<ConversationMessage>(`${messagePath(id, messageId)}/retry`, { clientRequestId });
}
