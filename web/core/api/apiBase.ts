/** The API base URL of this build, with one trailing "/" removed. */
export function getApiBaseUrl(): string {
  const env = import.meta.env;
  const configured =
    nonEmpty(env.VITE_ONDARO_API_BASE_URL) ??
    nonEmpty(env.VITE_API_BASE_URL) ??
    env.VITE_ONDARO_PRODUCTION_API_BASE_URL ??
    '';
  return configured.endsWith('/') ? configured.slice(0, -1) : configured;
}

function nonEmpty(value: string | undefined): string | undefined {
  return value && value.trim() ? value.trim() : undefined;
}

/** Resolves an absolute API path: only the base URL's scheme, host and port count. */
export function resolveApiUrl(path: string): URL {
  return new URL(path, getApiBaseUrl());
}
