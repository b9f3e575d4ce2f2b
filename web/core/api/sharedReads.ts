import { registerRequestCache } from './requestCaches';
import { SingleFlight } from './singleFlight';

/**
 * The reads that callers share while one is in flight. Their operations key them by the
 * sign-in that asked; every change of sign-in empties them.
 */
export const bootstrapFlight = new SingleFlight();
export const badgesFlight = new SingleFlight();
export const systemMessagesFlight = new SingleFlight();

let identityRead: Promise<unknown> | null = null;

registerRequestCache(() => {
  bootstrapFlight.clear();
  badgesFlight.clear();
  systemMessagesFlight.clear();
  identityRead = null;
});

/** The identity check: one read at a time, shared by every caller while it is pending. */
export function shareIdentityRead<T>(read: () => Promise<T>): Promise<T> {
  if (identityRead) return identityRead as Promise<T>;
  const pending = (async () => read())();
  identityRead = pending;
  const release = () => {
    if (identityRead === pending) identityRead = null;
  };
  pending.then(release, release);
  return pending;
}
