import { isolatedName } from '../core/text/bidi';
import { getDesktopBridge, isDesktopShell } from '../desktop';
import type { DiagnosticDetail } from '../core/desktopPort/bridgeTypes';
import { closeAllBrowserNotifications, closeBrowserNotification, showBrowserNotification } from './browserNotices';
import { closeAllInAppNotices, closeInAppNotice, showInAppNotice } from './inAppNotices';
import { readNoticePreferences } from './noticePreferences';
import { playNotice } from './noticeSounds';
import { fallbackNoticeHash, noticeBodyText, noticeFreshness, noticeKey, type NoticeTime } from './noticeTiming';
import { markNoticeProcessed } from './processedNotices';
import { trimmedString } from '../core/records/readers';

export interface MessageNoticeRequest {
  conversationId: string;
  /** The conversation open in the visible, focused workbench: its messages get a sound only. */
  activeConversationId?: string;
  messageId?: string;
  emittedAt?: NoticeTime;
  messageCreatedAt?: NoticeTime;
  clientReceivedAt?: NoticeTime;
  scope: string;
  visitor?: string;
  content?: string;
  onClick?: () => void;
}

export interface ConversationNoticeRequest {
  conversationId: string;
  eventId?: string;
  kind?: string;
  reason?: 'transfer';
  emittedAt?: NoticeTime;
  clientReceivedAt?: NoticeTime;
  scope: string;
  visitor?: string;
  onClick?: () => void;
}

const GENERATION_LIMIT = 1000;
const CONVERSATION_KEY_PREFIXES = ['incoming-message-', 'newVisitor-', 'queue-', 'transfer-'];

// Conversation → its latest bump; a desktop submission goes ahead only while its bump is the latest.
let generationCounter = 0;
const generations = new Map<string, number>();
let foregroundCount = 0;

function bumpGeneration(conversationId: string): number {
  generationCounter += 1;
  generations.delete(conversationId);
  generations.set(conversationId, generationCounter);
  while (generations.size > GENERATION_LIMIT) generations.delete(generations.keys().next().value as string);
  return generationCounter;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error ?? '')) || 'unknown';

function logDiagnostic(event: string, detail: DiagnosticDetail): Promise<void> {
  if (!isDesktopShell) return Promise.resolve();
  return getDesktopBridge().then((bridge) => bridge.logDiagnostic(event, detail));
}

const logQuietly = (event: string, detail: DiagnosticDetail) =>
  void logDiagnostic(event, detail).catch(() => undefined);

interface SystemNotice {
  title: string;
  body: string;
  conversationId: string;
  scope: string;
  expiresAtMs: number;
  detail: DiagnosticDetail;
  onClick?: () => void;
  allowDesktopForeground: boolean;
}

/** Never rejects: a failure is logged. */
async function submitToast(notice: SystemNotice, generation: number): Promise<void> {
  const { conversationId, expiresAtMs, detail } = notice;
  try {
    const bridge = await getDesktopBridge();
    if (!bridge.isDesktop || expiresAtMs <= Date.now()) return;
    const state = await bridge.getWindowState();
    if (generations.get(conversationId) !== generation || expiresAtMs <= Date.now()) return;
    if (!notice.allowDesktopForeground && state.focused && state.visible && !state.minimized) {
      await bridge.logDiagnostic('notification.native_suppressed_foreground', { ...detail, ...state });
      return;
    }
    await bridge.notify({
      title: notice.title,
      body: notice.body,
      conversationId,
      notificationScope: notice.scope,
      expiresAtMs,
    });
  } catch (error) {
    logQuietly('notification.native_submit_failed', { ...detail, error: errorText(error) });
  }
}

const pageInBackground = () =>
  document.visibilityState === 'hidden' || (typeof document.hasFocus === 'function' && !document.hasFocus());

/** A toast inside the shell; a browser notification while a browser page is in the background. */
function raiseSystemNotice(notice: SystemNotice): void {
  if (isDesktopShell) {
    // The toast logs its own failure.
    void submitToast(notice, bumpGeneration(notice.conversationId));
    return;
  }
  if (typeof document !== 'undefined' && pageInBackground()) {
    showBrowserNotification(notice.title, notice.body, notice.conversationId, notice.expiresAtMs, notice.onClick);
  }
}

/** A new customer message; false when it is a duplicate, stale or has no conversation. */
export function notifyIncomingMessage(request: MessageNoticeRequest): boolean {
  const { conversationId } = request;
  if (!conversationId) return false;
  const now = Date.now();
  const messageId = trimmedString(request.messageId);
  const idPart =
    messageId ||
    `fallback-${fallbackNoticeHash([conversationId, request.emittedAt, request.messageCreatedAt, request.content])}`;
  if (!markNoticeProcessed(noticeKey(request.scope, 'message', idPart), now)) {
    logQuietly('notification.message_suppressed_duplicate', { conversationId, messageId });
    return false;
  }
  const freshness = noticeFreshness([request.emittedAt, request.messageCreatedAt, request.clientReceivedAt], now);
  if (!freshness.goesAhead) {
    logQuietly('notification.message_suppressed_stale', { ageMs: freshness.ageMs, conversationId, messageId });
    return false;
  }
  const preferences = readNoticePreferences();
  const title = '收到新消息';
  const body = `${isolatedName(trimmedString(request.visitor) || '访客')}：${noticeBodyText(request.content)}`;
  const showNotice = conversationId !== request.activeConversationId;
  let click = request.onClick;
  if (showNotice) click = showInAppNotice(title, body, `incoming-message-${conversationId}`, request.onClick);
  if (showNotice && preferences.desktop) {
    raiseSystemNotice({
      title,
      body,
      conversationId,
      scope: trimmedString(request.scope),
      expiresAtMs: freshness.expiresAtMs,
      detail: { conversationId, messageId },
      onClick: click,
      allowDesktopForeground: false,
    });
  }
  // A failure here only means no sound.
  if (preferences.messageSound) void playNotice('message', freshness.expiresAtMs, undefined, true);
  return showNotice || preferences.messageSound;
}

const CONVERSATION_TEXTS = {
  transfer: { title: '收到转接客户', tail: '已转接给你，请及时接待。' },
  queue: { title: '有新访客进入排队', tail: '正在排队，请及时接入。' },
  other: { title: '有新访客进线咨询', tail: '进入咨询，请及时回复。' },
};

const SOUND_SWITCH = { newVisitor: 'newVisitorSound', queue: 'queueSound' } as const;

/** A new visitor, a queued visitor or a transfer to the agent; false when duplicate or stale. */
export function notifyConversationEvent(request: ConversationNoticeRequest): boolean {
  const { conversationId } = request;
  if (!conversationId) return false;
  const now = Date.now();
  const transfer = request.reason === 'transfer';
  const kind = request.kind ?? 'newVisitor';
  const eventId = trimmedString(request.eventId);
  const kindPart = `conversation-${transfer ? 'transfer' : kind}`;
  if (!markNoticeProcessed(noticeKey(request.scope, kindPart, eventId || conversationId), now)) return false;
  const freshness = noticeFreshness([request.emittedAt, request.clientReceivedAt], now);
  if (!freshness.goesAhead) return false;
  const preferences = readNoticePreferences();
  const name = isolatedName(trimmedString(request.visitor) || '访客');
  const texts = transfer
    ? CONVERSATION_TEXTS.transfer
    : kind === 'queue'
      ? CONVERSATION_TEXTS.queue
      : CONVERSATION_TEXTS.other;
  const body = `${name}${texts.tail}`;
  const key = transfer ? `transfer-${conversationId}` : `${kind}-${conversationId}`;
  let click = request.onClick;
  if (preferences.queueAlert) click = showInAppNotice(texts.title, body, key, request.onClick);
  if (preferences.queueAlert && preferences.desktop) {
    raiseSystemNotice({
      title: texts.title,
      body,
      conversationId,
      scope: trimmedString(request.scope),
      expiresAtMs: freshness.expiresAtMs,
      detail: { conversationId, kind, reason: transfer ? 'transfer' : kind, ...(eventId ? { eventId } : {}) },
      onClick: click,
      allowDesktopForeground: transfer,
    });
  }
  const soundSwitch = SOUND_SWITCH[kind as keyof typeof SOUND_SWITCH] ?? 'messageSound';
  // A failure here only means no sound.
  if (preferences[soundSwitch]) void playNotice(kind, freshness.expiresAtMs, undefined, true);
  return true;
}

/** Removes every notice of one conversation, its toasts included. */
export function dismissConversationNotices(conversationId: string): void {
  const id = trimmedString(conversationId);
  if (!id) return;
  bumpGeneration(id);
  for (const prefix of CONVERSATION_KEY_PREFIXES) closeInAppNotice(`${prefix}${id}`);
  closeBrowserNotification(id);
  if (isDesktopShell) {
    void getDesktopBridge()
      .then((bridge) => bridge.clearConversationNotifications(id))
      .catch(() => undefined);
  }
}

/** Removes every notice; inside the shell every toast of the program as well. */
export async function clearAllNotices(): Promise<void> {
  generations.clear();
  closeAllInAppNotices();
  closeAllBrowserNotifications();
  if (!isDesktopShell) return;
  await getDesktopBridge()
    .then((bridge) => bridge.clearMessageNotifications())
    .catch(() => undefined);
}

/** The workbench takes over raising notices while it shows; run the answer when it goes. */
export function registerNoticeForeground(): () => void {
  foregroundCount += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    foregroundCount = Math.max(0, foregroundCount - 1);
  };
}

function workbenchRouteShowing(): boolean {
  if (typeof window === 'undefined') return false;
  return window.location.pathname === '/workbench' || window.location.hash.startsWith('#/workbench');
}

export function isWorkbenchNoticeOwner(): boolean {
  return workbenchRouteShowing() && foregroundCount > 0;
}

export function canShellRaiseNotices(): boolean {
  return !isWorkbenchNoticeOwner();
}
