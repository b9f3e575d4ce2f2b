import { externalMediaAddress } from '../text/links';
import { getApiBaseUrl } from './apiBase';
import { resolveAssetUrl } from './assetUrl';

/**
 * The address of a server's media file (image, video, voice) as an element may load it: the
 * asset address, then only http or https; anything else is no address (the view shows its hint).
 */
export function resolveMediaUrl(url: string | null | undefined): string | undefined {
  return externalMediaAddress(resolveAssetUrl(url), `${getApiBaseUrl()}/`) || undefined;
}
