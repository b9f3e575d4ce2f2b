import type { WelcomeMessage, WelcomeMessageSettings } from '../../../../core/api/client/welcomeMessages';
import { isBlankRichText, sanitizeRichHtml } from '../../../../core/text/richText';

export type { WelcomeMessage, WelcomeMessageSettings };

/** The most personal welcome messages of one reception style. */
export const maxWelcomeMessages = 4;

export const welcomeFormattingOptions = { allowFormatting: true, allowVideo: false } as const;

const MAX_DELAY_SECONDS = 600;

export function sanitizeWelcomeHtml(html: string | null | undefined): string {
  if (!html || !html.trim()) return '';
  return sanitizeRichHtml(html, welcomeFormattingOptions);
}

export function createWelcomeMessage(position: number): WelcomeMessage {
  const random = Math.random().toString(36).slice(2, 10);
  return {
    id: `welcome-${Date.now()}-${random}`,
    messageType: 'message',
    content: '',
    delaySeconds: position === 0 ? 0 : 1,
  };
}

const isValidDelay = (value: unknown) =>
  typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= MAX_DELAY_SECONDS;

/** The list as it is saved and previewed: blanks dropped, the first at once, the others 1–600 s apart. */
export function prepareWelcomeMessages(messages: readonly WelcomeMessage[]): WelcomeMessage[] {
  if (messages.length > maxWelcomeMessages) throw new Error(`客服欢迎语最多添加 ${maxWelcomeMessages} 条`);
  const kept = messages
    .map((message) => ({ ...message, content: sanitizeWelcomeHtml(message.content) }))
    .filter((message) => !isBlankRichText(message.content));
  return kept.map((message, index) => {
    if (index > 0 && !isValidDelay(message.delaySeconds)) {
      throw new Error(`第 ${index + 1} 条欢迎语的间隔需为 1–600 秒的整数`);
    }
    return {
      id: message.id,
      messageType: 'message',
      content: message.content,
      delaySeconds: index === 0 ? 0 : message.delaySeconds,
    };
  });
}

/** Deleting a message; the one that is then first goes at once. */
export function removeWelcomeMessage(messages: readonly WelcomeMessage[], id: string): WelcomeMessage[] {
  const rest = messages.filter((message) => message.id !== id);
  return rest.map((message, index) => (index === 0 ? { ...message, delaySeconds: 0 } : message));
}

/** When each prepared message goes out, counted from the connection. */
export function previewTimeLabel(messages: readonly WelcomeMessage[]): string[] {
  let sum = 0;
  return messages.map((message) => {
    sum += message.delaySeconds;
    return sum === 0 ? '接通后立即发送' : `接通约 ${sum} 秒后发送`;
  });
}

const STYLE_MISMATCH = '欢迎语风格不匹配，请重新加载';
export const MODE_MISMATCH = '欢迎语来源切换失败，请重新加载';

/** A welcome record of the asked style; anything else fails with the mismatch text. */
export function welcomeRecordOf(data: unknown, styleId: string, mismatch = STYLE_MISMATCH): WelcomeMessageSettings {
  const record = data !== null && typeof data === 'object' ? (data as Record<string, unknown>) : {};
  const complete = Array.isArray(record.messages) && typeof record.usingMerchantDefault === 'boolean';
  if (record.styleId !== styleId || !complete) throw new Error(mismatch);
  return {
    styleId,
    messages: (record.messages as unknown[]).map(messageOf),
    usingMerchantDefault: record.usingMerchantDefault as boolean,
  };
}

function messageOf(item: unknown, index: number): WelcomeMessage {
  const record = item !== null && typeof item === 'object' ? (item as Record<string, unknown>) : {};
  const delay = Number(record.delaySeconds);
  return {
    id: typeof record.id === 'string' && record.id ? record.id : `welcome-${index + 1}`,
    messageType: 'message',
    content: typeof record.content === 'string' ? record.content : '',
    delaySeconds: Number.isFinite(delay) ? delay : 0,
  };
}

/** A mode answer counts only for the asked style and the asked mode. */
export function modeRecordOf(data: unknown, styleId: string, useMerchantDefault: boolean): WelcomeMessageSettings {
  const record = welcomeRecordOf(data, styleId, MODE_MISMATCH);
  if (record.usingMerchantDefault !== useMerchantDefault) throw new Error(MODE_MISMATCH);
  return record;
}
