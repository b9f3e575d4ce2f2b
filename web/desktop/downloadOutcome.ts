import type { DownloadOutcome } from '../core/desktopPort/bridgeTypes';

/** Raised by the shell once a page download has been written, cancelled or has failed. */
export const DOWNLOAD_FINISHED_EVENT = 'download:finished';

const STATES = new Set<DownloadOutcome['state']>(['completed', 'cancelled', 'failed']);

export function readDownloadOutcome(payload: unknown): DownloadOutcome | null {
  if (payload === null || typeof payload !== 'object') return null;
  const { fileName, state, error } = payload as Record<string, unknown>;
  if (typeof fileName !== 'string' || !STATES.has(state as DownloadOutcome['state'])) return null;
  const outcome: DownloadOutcome = { fileName, state: state as DownloadOutcome['state'] };
  if (typeof error === 'string' && error) outcome.error = error;
  return outcome;
}
