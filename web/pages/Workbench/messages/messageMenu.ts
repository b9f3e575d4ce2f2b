import { htmlToText } from '../../../core/text/richText';
import { messageHtml } from '../model/messageHtml';
import { isDiscardableSend } from '../send/keptSends';
import type { ChatMessage } from '../model/messageTypes';
import { wechatEmojiToText } from '../model/wechatEmoji';

export type MessageMenuAction = 'copyImage' | 'saveImage' | 'copyText' | 'quote' | 'recall' | 'discard';

export interface MessageMenuRules {
  interactionPending: boolean;
  canQuote: boolean;
  canRecall: boolean;
  /** The page lets the agent remove a send that never reached the server. */
  canDiscard?: boolean;
}

/** The text "复制文字" copies: face codes as emoji, rich text as its plain text. */
export function copyableMessageText(message: ChatMessage): string {
  const html = messageHtml(message);
  const source = message.content || (html ? htmlToText(html) : '');
  return wechatEmojiToText(source).trim();
}

/** The context menu's groups, in order; empty groups are left out. */
export function messageMenuGroups(message: ChatMessage, rules: MessageMenuRules): MessageMenuAction[][] {
  const groups: MessageMenuAction[][] = [];
  if (message.type === 'image' && message.attachment?.url) groups.push(['copyImage', 'saveImage']);
  if ((message.type === 'text' || !message.type) && copyableMessageText(message)) groups.push(['copyText']);
  if (!rules.interactionPending && rules.canQuote) groups.push(['quote']);
  if (message.from === 'agent' && !rules.interactionPending && rules.canRecall) groups.push(['recall']);
  if (rules.canDiscard && !rules.interactionPending && isDiscardableSend(message)) groups.push(['discard']);
  return groups;
}

/** The agent's selection inside one bubble: only when it starts and ends there and is not blank. */
export function selectionInside(element: Element, selection: Selection | null): string {
  if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return '';
  if (!element.contains(selection.anchorNode) || !element.contains(selection.focusNode)) return '';
  const text = selection.toString().replace(/\u00a0/g, ' ');
  return text.trim() ? text : '';
}

/** `navigator.clipboard` on every platform: the shell's engine offers it to its own pages. */
export async function copyPlainText(text: string): Promise<void> {
  if (typeof navigator === 'undefined' || !navigator.clipboard?.writeText) throw new Error('当前浏览器不支持复制文字');
  await navigator.clipboard.writeText(text);
}
