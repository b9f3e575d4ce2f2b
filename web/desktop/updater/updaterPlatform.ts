/**
 * What the update flow needs of the desktop framework: the updater plug-in's check, download and
 * install, the application's version and the process relaunch.
 */
import { loadNimbrelApi, registerPageCallback, type NimbrelApi } from '../nimbrel';

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export interface UpdateOffer {
  currentVersion: string;
  version: string;
  /** Fetches and verifies the package; resolves once it is held ready for installing. */
  download(onEvent: (event: DownloadEvent) => void, timeoutMs: number): Promise<void>;
  install(): Promise<void>;
}

export interface UpdaterPlatform {
  /** Null when no newer release exists. */
  check(timeoutMs: number): Promise<UpdateOffer | null>;
  appVersion(): Promise<string>;
  /** Ends the program and starts it again. */
  relaunch(): Promise<void>;
}

interface OfferRecord {
  rid: number;
  currentVersion: string;
  version: string;
}

function isOfferRecord(value: unknown): value is OfferRecord {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return (
    typeof record.rid === 'number' && typeof record.currentVersion === 'string' && typeof record.version === 'string'
  );
}

function offerOf(api: Pick<NimbrelApi, 'invoke'>, record: OfferRecord): UpdateOffer {
  return {
    currentVersion: record.currentVersion,
    version: record.version,
    async download(onEvent, timeoutMs) {
      const callback = registerPageCallback((payload) => onEvent(payload as DownloadEvent));
      try {
        await api.invoke('plugin:updater|download', { rid: record.rid, onEvent: callback.id, timeout: timeoutMs });
      } finally {
        callback.release();
      }
    },
    async install() {
      await api.invoke('plugin:updater|install', { rid: record.rid });
    },
  };
}

export function nimbrelUpdater(api: Pick<NimbrelApi, 'invoke'> = loadNimbrelApi()): UpdaterPlatform {
  return {
    async check(timeoutMs) {
      const answer = await api.invoke('plugin:updater|check', { timeout: timeoutMs });
      if (answer == null) return null;
      if (!isOfferRecord(answer)) throw new Error('the updater answered no update record');
      return offerOf(api, answer);
    },
    async appVersion() {
      return String(await api.invoke('plugin:app|version'));
    },
    async relaunch() {
      await api.invoke('plugin:process|restart');
    },
  };
}
