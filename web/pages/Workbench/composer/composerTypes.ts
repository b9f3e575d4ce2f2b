import type { ReactNode, Ref } from 'react';
import type { SendThenClosePort } from '../actions/sendAndClose';
import type { ConversationItem } from '../model/conversationTypes';
import type { ChatMessage } from '../model/messageTypes';
import type { WorkbenchStore } from '../store/workbenchStore';

export interface ComposerAgent {
  id?: string;
  name?: string;
  avatar?: string;
  status?: string;
}

/** What the message view asks of the composer side: retry, recall and quote. */
export interface ComposerControls {
  retryMessage(message: ChatMessage): void;
  canRecallMessage(message: ChatMessage): boolean;
  recallMessage(message: ChatMessage): void;
  /** Removes a send that failed or stayed unconfirmed from the thread and the device. */
  discardSend(message: ChatMessage): void;
  canQuoteMessage(message: ChatMessage): boolean;
  quoteMessage(message: ChatMessage): void;
  insertQuickResource(html: string): void;
  /** The pipeline's side of 发送并结束. */
  sendThenClose: SendThenClosePort;
  /** A closed conversation's draft and quote are thrown away. */
  discardDraft(conversationId: string): void;
}

export interface WorkbenchComposerProps {
  store: WorkbenchStore;
  conversation: ConversationItem | undefined;
  /** The time the conversation's presence is judged at (the store's `presenceNow`). */
  presenceNow: number;
  agent: ComposerAgent | null;
  scope: string;
  recentTab: boolean;
  /** The workbench is still settling the selection. */
  settling: boolean;
  focusRequest: number;
  controlsRef?: Ref<ComposerControls>;
  onSendClose?(): void;
  onOpenHistory?(): void;
  detailPanelControl?: ReactNode;
}
