/**
 * The request layer's caches (shared in-flight reads) register here, so that every change
 * of sign-in can empty them all without the request layer knowing each one.
 */
type CacheClearer = () => void;

const clearers = new Set<CacheClearer>();

/** Registers a cache; the returned function removes the registration. */
export function registerRequestCache(clear: CacheClearer): () => void {
  clearers.add(clear);
  return () => clearers.delete(clear);
}

export function clearRequestCaches(): void {
  for (const clear of clearers) clear();
}
