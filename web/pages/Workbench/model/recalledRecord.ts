import { isRecord } from '../../../core/records/readers';

/**
 * A server record of a message its agent recalled. The server still lists it (empty, with status
 * "recalled") for its audit; the workbench never shows it, on any load.
 */
export function isRecalledRecord(record: unknown): boolean {
  return isRecord(record) && typeof record.status === 'string' && record.status.trim().toLowerCase() === 'recalled';
}
