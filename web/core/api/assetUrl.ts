import { getApiBaseUrl } from './apiBase';

export const DEFAULT_AVATAR_VERSION = '20260630-crop20';

const DEFAULT_AVATAR_PATH = /\/uploads\/system\/default-avatars\/avatar-\d{3}\.webp(?=$|[?#])/;

/** Resolves a server asset address; relative paths keep the base URL's path. */
export function resolveAssetUrl(url: string | null | undefined): string | undefined {
  const text = (url ?? '').trim();
  if (!text) return undefined;
  if (/^(data|blob):/i.test(text)) return text;
  if (/^(https?:|\/\/)/i.test(text)) return withAvatarVersion(text);
  let resolved = text;
  try {
    resolved = new URL(text, `${getApiBaseUrl()}/`).toString();
  } catch {
    // Not resolvable: tagged and answered as written.
  }
  return withAvatarVersion(resolved);
}

/** Default avatars carry a version tag so that a re-cropped set replaces cached copies. */
function withAvatarVersion(url: string): string {
  if (!DEFAULT_AVATAR_PATH.test(url) || url.includes('avatarVersion=')) return url;
  return `${url}${url.includes('?') ? '&' : '?'}avatarVersion=${DEFAULT_AVATAR_VERSION}`;
}
