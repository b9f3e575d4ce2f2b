import { AvatarPlatformChannels, type ChannelId } from '../tables/channels';
import { resolveChannel } from './channelRules';
import { readVisitorIdentity } from './visitorIdentity';

export interface AvatarChannelInput {
  channel?: unknown;
  src?: string | null;
  identity?: unknown;
  imageFailed?: boolean;
}

export interface AvatarChannel {
  src: string;
  fallbackChannel?: ChannelId;
  showChannelLogo: boolean;
}

const DEFAULT_AVATAR = /^\/uploads\/system\/default-avatars\/avatar-\d{3}\.webp$/;

function isDefaultAvatar(src: string): boolean {
  if (!src.trim()) return true;
  try {
    const url = new URL(src, 'http://localhost/');
    return (url.protocol === 'http:' || url.protocol === 'https:') && DEFAULT_AVATAR.test(url.pathname);
  } catch {
    return false;
  }
}

/** Which picture a visitor's avatar shows, and whether the channel's mark stands in for it. */
export function resolveAvatarChannel({
  channel,
  src,
  identity: identitySource,
  imageFailed = false,
}: AvatarChannelInput): AvatarChannel {
  const identity = readVisitorIdentity(identitySource);
  const source = identity ? identity.visitorDisplayAvatarUrl : (src ?? '');
  const rawChannel = identity?.visitorIdentityChannel ?? (typeof channel === 'string' ? channel : '');
  const raw = rawChannel.trim().toLowerCase();
  const resolved = raw.includes('h5') || raw.includes('webview') ? 'unknown' : resolveChannel(raw);
  const fallbackChannel = AvatarPlatformChannels.includes(resolved) ? resolved : undefined;
  const avatarSource = identity?.visitorDisplayAvatarSource;
  const systemAvatar =
    avatarSource === 'system' ||
    ((avatarSource === undefined || avatarSource === null || avatarSource === '' || avatarSource === 'unknown') &&
      isDefaultAvatar(source));
  const mode = identity?.visitorIdentityMode;
  const showChannelLogo =
    fallbackChannel !== undefined &&
    (imageFailed || (mode !== 'random' && (!source.trim() || (mode === 'classic' && systemAvatar))));
  const result: AvatarChannel = { src: source, showChannelLogo };
  if (fallbackChannel) result.fallbackChannel = fallbackChannel;
  return result;
}

export interface MutedInput {
  presenceState?: string | null;
  closed?: boolean;
  recent?: boolean;
}

/** A visitor whose avatar is greyed: gone from the page, or in a closed conversation that is not recent. */
export function isVisitorMuted({ presenceState, closed = false, recent = false }: MutedInput): boolean {
  return (closed && !recent) || presenceState !== 'online';
}
