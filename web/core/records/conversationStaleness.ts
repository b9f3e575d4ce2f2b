import { epochNanos } from '../text/exactTime';
import { textOf } from './readers';

/** The parts of a conversation copy that decide whether a newer copy may replace it. */
export interface StaleCheckCopy {
  id?: unknown;
  status?: unknown;
  updatedAt?: unknown;
  updated_at?: unknown;
}

const nanosOf = (value: unknown) => (typeof value === 'string' ? epochNanos(value) : 0n);
const statusText = (copy: StaleCheckCopy) => textOf(copy.status).toLowerCase();
const updatedNanos = (copy: StaleCheckCopy) => nanosOf(copy.updatedAt) || nanosOf(copy.updated_at);

/** True when the incoming copy must not replace the cached one (compared to the nanosecond). */
export function isStaleConversationUpdate(cached: StaleCheckCopy | undefined, incoming: StaleCheckCopy): boolean {
  const id = textOf(cached?.id);
  if (!cached || !id || id !== textOf(incoming.id)) return false;
  const next = statusText(incoming);
  if (!next) return false;
  const held = statusText(cached);
  if (held === 'closed' && next !== 'closed') return true;
  if (next === 'queue' && held === 'active') {
    // A queue state replaces an active one only when strictly newer.
    const heldAt = updatedNanos(cached);
    if (heldAt === 0n || heldAt >= updatedNanos(incoming)) return true;
  }
  if (next === 'closed') return false;
  return updatedNanos(cached) > updatedNanos(incoming);
}
