/**
 * The page's side of the self-update: announces an update installed before this start, then,
 * 10 s after the page loads, checks for a newer release, downloads it, records that it is ready,
 * installs it and relaunches where that cannot interrupt the agent (on macOS, or while the window is
 * hidden to the tray; never under a minimised one). Progress goes to the page console only.
 */
import type { DesktopBridge } from '../../core/desktopPort/bridgeTypes';
import { pageStorage } from '../../core/session/localSession';
import { loadAntdStatics } from '../../core/widgets/antdStatics';
import { getDesktopBridge, isDesktopShell } from '../getDesktopBridge';
import { nimbrelUpdater, type UpdaterPlatform } from './updaterPlatform';

export const UPDATE_READY_KEY = 'Velmora-desktop-update-ready';
export const CHECK_DELAY_MS = 10_000;
export const CHECK_TIMEOUT_MS = 15_000;
export const DOWNLOAD_TIMEOUT_MS = 120_000;
export const NOTICE_DELAY_MS = 800;
const NOTICE_DURATION_S = 6;

export interface InstalledNotice {
  key: string;
  message: string;
  description: string;
}

export interface UpdaterEnvironment {
  inShell: boolean;
  updater: () => UpdaterPlatform;
  bridge: () => Promise<DesktopBridge>;
  storage: () => Storage | null;
  visibility: () => DocumentVisibilityState;
  showNotice: (notice: InstalledNotice) => void;
  now: () => number;
}

const pageEnvironment = (): UpdaterEnvironment => ({
  inShell: isDesktopShell,
  updater: () => nimbrelUpdater(),
  bridge: getDesktopBridge,
  storage: pageStorage,
  visibility: () => document.visibilityState,
  showNotice: (notice) => {
    loadAntdStatics()
      .then(({ notification }) =>
        notification.success({ ...notice, placement: 'topRight', duration: NOTICE_DURATION_S }),
      )
      .catch((error: unknown) => log('installed_notice_failed', { message: messageOf(error) }));
  },
  now: Date.now,
});

function log(event: string, detail: Record<string, unknown> = {}): void {
  console.info(`[desktop-updater] ${event}`, detail);
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Trimmed, one leading "v" or "V" dropped. */
export function normalizeVersion(version: string): string {
  const trimmed = version.trim();
  return /^[vV]/.test(trimmed) ? trimmed.slice(1) : trimmed;
}

/** Shows "更新完成" once when the running version is the one recorded as ready. */
export async function announceInstalledUpdate(environment: UpdaterEnvironment): Promise<void> {
  if (!environment.inShell) return;
  const storage = environment.storage();
  const stored = storage?.getItem(UPDATE_READY_KEY);
  if (!storage || !stored) return;
  let record: unknown;
  try {
    record = JSON.parse(stored);
  } catch (error) {
    storage.removeItem(UPDATE_READY_KEY);
    log('installed_notice_invalid', { message: messageOf(error) });
    return;
  }
  const recorded = (record as { version?: unknown } | null)?.version;
  if (typeof recorded !== 'string' || recorded.trim() === '') {
    storage.removeItem(UPDATE_READY_KEY);
    log('installed_notice_invalid');
    return;
  }
  const expectedVersion = normalizeVersion(recorded);
  try {
    const currentVersion = normalizeVersion(await environment.updater().appVersion());
    if (currentVersion !== expectedVersion) {
      log('installed_notice_version_mismatch', { currentVersion, expectedVersion });
      return;
    }
    storage.removeItem(UPDATE_READY_KEY);
    await new Promise((resolve) => setTimeout(resolve, NOTICE_DELAY_MS));
    environment.showNotice({
      key: `desktop-update-${expectedVersion}`,
      message: '更新完成',
      description: `Velmora客服已更新至 v${expectedVersion}`,
    });
    log('installed_notice_shown', { version: expectedVersion });
  } catch (error) {
    log('installed_notice_failed', { message: messageOf(error) });
  }
}

/**
 * The page is hidden because its window is: a minimised window still belongs to an agent at work,
 * whom a relaunch would interrupt.
 */
async function hiddenToTray(environment: UpdaterEnvironment, bridge: DesktopBridge): Promise<boolean> {
  if (environment.visibility() !== 'hidden') return false;
  const state = await bridge.getWindowState().catch(() => undefined);
  return state !== undefined && !state.visible && !state.minimized;
}

/** One check, download, install and, where allowed, relaunch; every failure ends in "failed". */
export async function runUpdateStep(environment: UpdaterEnvironment): Promise<void> {
  if (!environment.inShell) return;
  try {
    const updater = environment.updater();
    const update = await updater.check(CHECK_TIMEOUT_MS);
    if (!update) {
      log('no_update');
      return;
    }
    const { version } = update;
    log('available', { currentVersion: update.currentVersion, version });
    let downloadedBytes = 0;
    await update.download((progress) => {
      if (progress.event === 'Started') {
        log('download_started', { version, contentLength: progress.data.contentLength ?? 0 });
      } else if (progress.event === 'Progress') {
        downloadedBytes += progress.data.chunkLength;
      } else {
        log('download_finished', { version, downloadedBytes });
      }
    }, DOWNLOAD_TIMEOUT_MS);
    environment.storage()?.setItem(UPDATE_READY_KEY, JSON.stringify({ version, readyAt: environment.now() }));
    log('install_started', { version });
    await update.install();
    log('installed', { version, restartPolicy: 'macos-auto-relaunch' });
    const bridge = await environment.bridge();
    const macos = bridge.platform === 'macos';
    if (macos || (await hiddenToTray(environment, bridge))) {
      log(macos ? 'relaunch_macos_after_update' : 'relaunch_hidden_window', { version });
      await updater.relaunch();
    } else {
      log('restart_required_visible_window', { version });
    }
  } catch (error) {
    log('failed', { message: messageOf(error) });
  }
}

let started = false;

/** Starts the flow once per page; nothing without a window. */
export function startDesktopUpdater(environment: UpdaterEnvironment = pageEnvironment()): void {
  if (started || typeof window === 'undefined') return;
  started = true;
  // Neither rejects: each logs its own failure.
  void announceInstalledUpdate(environment);
  window.setTimeout(() => void runUpdateStep(environment), CHECK_DELAY_MS);
}
