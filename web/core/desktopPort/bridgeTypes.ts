import type { AgentStatus } from '../tables/statusTables';
import type { BridgePlatform } from './platform';

export type Unsubscribe = () => void;

export type NoticeSoundKind = 'message' | 'newVisitor' | 'queue';

export type DiagnosticDetail = Record<string, unknown>;

export interface NotifyRequest {
  title: string;
  body?: string;
  conversationId: string;
  notificationScope: string;
  /** Milliseconds since 1970 after which the toast is no longer shown. */
  expiresAtMs?: number;
}

/** A toast click handed to the page; activationId only when the shell sent a valid one. */
export interface NotificationOpen {
  conversationId: string;
  notificationScope: string;
  activationId?: number;
}

/** What the tray shows for the signed-in agent, sent with "report_status". */
export interface ReportState {
  scope: string;
  mobilePushWithDesktop: boolean;
}

/** A status or mobile-notify change asked for from the tray. */
export interface TrayStatusChangeRequest {
  scope: string;
  requestId: number;
  status?: AgentStatus;
  mobilePushWithDesktop?: boolean;
}

/** How a download the page started ended in the shell: written, cancelled in the save dialog, or failed. */
export interface DownloadOutcome {
  fileName: string;
  state: 'completed' | 'cancelled' | 'failed';
  error?: string;
}

export interface WindowState {
  focused: boolean;
  minimized: boolean;
  visible: boolean;
}

/**
 * The page's one facade over the desktop shell. Both variants have every member; in a browser
 * each resolves at once and does nothing, so callers need not check where they run.
 */
export interface DesktopBridge {
  readonly isDesktop: boolean;
  readonly platform: BridgePlatform;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  isMaximized(): Promise<boolean>;
  isAlwaysOnTop(): Promise<boolean>;
  setAlwaysOnTop(on: boolean): Promise<void>;
  startDragging(): Promise<void>;
  onMaximizeChange(callback: (maximized: boolean) => void): Promise<Unsubscribe>;
  onCloseRequested(callback: () => void | Promise<void>): Promise<Unsubscribe>;
  getWindowState(): Promise<WindowState>;
  notify(request: NotifyRequest): Promise<void>;
  onNotificationOpen(scope: string, handler: (open: NotificationOpen) => void): Promise<Unsubscribe>;
  discardPendingNotificationOpen(scope: string): Promise<void>;
  clearConversationNotifications(conversationId: string): Promise<void>;
  clearMessageNotifications(): Promise<void>;
  setUnreadBadge(count: number): Promise<void>;
  playNoticeSound(kind?: NoticeSoundKind, preset?: string): Promise<void>;
  saveNoticeSound(kind: NoticeSoundKind, bytes: Uint8Array): Promise<void>;
  resetNoticeSound(kind: NoticeSoundKind): Promise<void>;
  setTitlebarColor(hex: string): Promise<void>;
  speakNotice(text: string): Promise<void>;
  reportStatus(status: string, loggedIn: boolean, trayState: ReportState | null): Promise<void>;
  onTrayStatusChange(callback: (request: TrayStatusChangeRequest) => void): Promise<Unsubscribe>;
  completeTrayAction(request: Pick<TrayStatusChangeRequest, 'scope' | 'requestId'>, error?: string): Promise<void>;
  logDiagnostic(event: string, detail?: DiagnosticDetail): Promise<void>;
  onDownloadFinished(callback: (outcome: DownloadOutcome) => void): Promise<Unsubscribe>;
}
