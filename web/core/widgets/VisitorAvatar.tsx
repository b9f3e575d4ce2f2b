import { useState, type CSSProperties } from 'react';
import { resolveAssetUrl } from '../api/assetUrl';
import { resolveAvatarChannel } from '../identity/avatarChannel';
import { readVisitorIdentity } from '../identity/visitorIdentity';
import { ChannelMeta } from '../tables/channels';
import { paletteColor, textColorOn } from './palette';
import { UserAvatar, type UserAvatarProps } from './UserAvatar';

export interface VisitorAvatarProps extends UserAvatarProps {
  channel?: unknown;
  muted?: boolean;
}

const IMAGE_BASE: CSSProperties = { display: 'block', width: '100%', height: '100%', boxSizing: 'border-box' };

function textField(record: unknown, key: string): string {
  if (record === null || typeof record !== 'object') return '';
  const value = (record as Record<string, unknown>)[key];
  return typeof value === 'string' ? value : '';
}

/** The text whose hash picks the visitor's colour: the same visitor keeps its colour everywhere. */
function colourName(identity: unknown, name: string | undefined): string {
  const record = readVisitorIdentity(identity);
  if (record?.visitorDisplayName) return record.visitorDisplayName;
  for (const key of ['visitorId', 'senderId', 'id']) {
    const value = textField(identity, key);
    if (value) return value;
  }
  return name || '访客';
}

export function VisitorAvatar({
  channel,
  identity,
  src,
  style,
  className,
  muted = false,
  name,
  ...rest
}: VisitorAvatarProps) {
  const record = readVisitorIdentity(identity);
  const picture = record ? record.visitorDisplayAvatarUrl : src;
  const url = typeof picture === 'string' ? resolveAssetUrl(picture) : undefined;
  const [failedUrl, setFailedUrl] = useState<string>();
  const avatarChannel = resolveAvatarChannel({
    channel,
    identity,
    src: typeof picture === 'string' ? picture : undefined,
    imageFailed: url !== undefined && url === failedUrl,
  });
  const hasPicture = Boolean(picture) || avatarChannel.showChannelLogo;
  const classes = [className, muted && 'muted', muted && hasPicture && 'mutedImage'].filter(Boolean).join(' ');
  const background = paletteColor(colourName(identity, name), muted);
  const ownStyle: CSSProperties | undefined =
    !picture && !avatarChannel.showChannelLogo
      ? {
          ...style,
          background,
          color: muted ? '#fff' : textColorOn(background),
          border: 'none',
          boxShadow: 'none',
        }
      : style;

  const fallback = avatarChannel.fallbackChannel;
  if (!fallback || (picture && typeof picture !== 'string') || (!avatarChannel.showChannelLogo && !url)) {
    return (
      <UserAvatar
        {...rest}
        className={classes || undefined}
        identity={identity}
        src={src}
        name={name}
        shape="square"
        style={ownStyle}
      />
    );
  }

  const logo = avatarChannel.showChannelLogo;
  const meta = ChannelMeta[fallback];
  const image = logo ? (
    <img
      key={`channel:${fallback}`}
      src={meta.iconUrl}
      alt={`${meta.text}默认头像`}
      draggable={false}
      style={{ ...IMAGE_BASE, objectFit: 'contain', padding: '16%' }}
    />
  ) : (
    <img
      key={url}
      src={url}
      alt={name || '访客头像'}
      draggable={false}
      style={{ ...IMAGE_BASE, objectFit: 'cover' }}
      onError={() => setFailedUrl(url)}
    />
  );
  return (
    <UserAvatar
      {...rest}
      className={classes || undefined}
      name={name}
      shape="square"
      src={image}
      style={logo ? { ...ownStyle, background: '#fff', border: '1px solid rgba(0, 0, 0, 0.06)' } : ownStyle}
    />
  );
}
