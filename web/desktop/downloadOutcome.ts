import type { DownloadOutcome } from '../core/desktopPort/bridgeTypes';

const STATES = new Set<DownloadOutcome['state']>(['completed', 'cancelled', 'failed']);

/** The shell's word that a page download has been written, cancelled or has failed; null otherwise. */
export function readDownloadOutcome(payload: unknown): DownloadOutcome | null {
  if (payload === null || typeof payload !== 'object') return null;
  const { fileName, state, error } = payload as Record<string, unknown>;
  if (typeof fileName !== 'string' || !STATES.has(state as DownloadOutcome['state'])) return null;
  const outcome: DownloadOutcome = { fileName, state: state as DownloadOutcome['state'] };
  if (typeof error === 'string' && error) outcome.error = error;
  return outcome;
}
