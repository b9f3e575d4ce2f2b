import type { HistoryFilter, HistoryRange } from '../../../core/widgets/chatHistory/historyTypes';
import { historyLinks, rangeStart } from '../../../core/widgets/chatHistory/historyFilter';
import { messageHtml } from './messageHtml';
import type { ChatAttachment, ChatMessage } from './messageTypes';

/** The links of a text message, read from the HTML it is shown with. */
export const messageLinks = (message: ChatMessage): string[] => historyLinks(message, messageHtml);

/** The server's message type of a filter; none for all. */
export function historyTypeParam(filter: HistoryFilter): string | undefined {
  return filter === 'all' ? undefined : filter;
}

export function historyRangeParams(
  range: HistoryRange,
  now: number = Date.now(),
): { startAt: string; endAt: string } | undefined {
  const start = rangeStart(range, now);
  if (start === undefined) return undefined;
  return { startAt: new Date(start).toISOString(), endAt: new Date(now).toISOString() };
}

/** The row text of a sent attachment: "发送了图片：a.png". */
export function attachmentSentText(
  attachment: Pick<ChatAttachment, 'name'> & { mediaType?: string },
  type: string | undefined,
): string {
  const media = attachment.mediaType;
  let verb = '发送了文件';
  if (type === 'image' || media === 'image') verb = '发送了图片';
  else if (type === 'video' || media === 'video') verb = '发送了视频';
  else if (type === 'voice' || media === 'audio' || media === 'voice') verb = '发送了语音';
  return `${verb}：${attachment.name}`;
}
