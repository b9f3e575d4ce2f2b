import { Avatar, type AvatarProps } from 'antd';
import { useState, type CSSProperties, type ReactNode } from 'react';
import { resolveAssetUrl } from '../api/assetUrl';
import { isAvatarlessClassicIdentity, readVisitorIdentity } from '../identity/visitorIdentity';
import styles from './UserAvatar.module.css';

export interface UserAvatarProps extends Omit<AvatarProps, 'src'> {
  name?: string;
  /** A visitor identity record; when given, its avatar wins and the avatar is square. */
  identity?: unknown;
  vip?: boolean;
  accent?: boolean;
  background?: string;
  src?: ReactNode;
  /**
   * Drawn with the widget's look as a plain element, without the widget's style lookups, measuring
   * and effects: for the rows a thread draws by the dozen at each opening. Takes a numeric size and
   * shows a picture or one letter.
   */
  light?: boolean;
}

const FILL_IMAGE: CSSProperties = { display: 'block', width: '100%', height: '100%', objectFit: 'cover' };

function pictureOf(identity: unknown, src: ReactNode): ReactNode {
  const record = readVisitorIdentity(identity);
  const picture: ReactNode = record ? record.visitorDisplayAvatarUrl : src;
  return typeof picture === 'string' ? resolveAssetUrl(picture) : picture;
}

export function UserAvatar({
  name,
  identity,
  vip,
  accent,
  background,
  children,
  style,
  src,
  shape = 'square',
  light,
  ...rest
}: UserAvatarProps) {
  const hasIdentity = identity !== undefined;
  const avatarless = isAvatarlessClassicIdentity(identity);
  const [failedPicture, setFailedPicture] = useState<string>();
  const given = pictureOf(identity, src);
  // A picture that cannot be loaded gives way to the letter instead of a broken image.
  const picture = typeof given === 'string' && given === failedPicture ? undefined : given;
  const finalShape = hasIdentity ? 'square' : shape;
  const fill =
    (avatarless ? 'var(--agent-primary)' : background) ||
    (picture ? 'transparent' : vip ? 'var(--agent-warning)' : accent ? 'var(--agent-accent)' : 'var(--agent-primary)');
  const plain = avatarless || Boolean(picture);
  const finalStyle: CSSProperties = {
    background: fill,
    borderRadius: finalShape === 'circle' ? '50%' : 8,
    ...(plain ? { border: 'none', boxShadow: 'none' } : {}),
    fontWeight: 600,
    overflow: 'hidden',
    ...style,
    ...(hasIdentity ? { borderRadius: 8 } : {}),
  };
  const image =
    typeof picture === 'string' ? (
      <img src={picture} alt={name || '头像'} style={FILL_IMAGE} onError={() => setFailedPicture(picture)} />
    ) : (
      picture || undefined
    );
  const letter = avatarless ? '访' : ((name ? Array.from(name)[0] : undefined) ?? 'A');
  if (light && typeof rest.size === 'number' && children === undefined) {
    const box = { width: rest.size, height: rest.size, fontSize: 18, ...finalStyle };
    const classes = rest.className ? `${styles.lightAvatar} ${rest.className}` : styles.lightAvatar;
    return (
      <span className={classes} style={box}>
        {image ?? <span>{letter}</span>}
      </span>
    );
  }
  if (image || children !== undefined)
    return (
      <Avatar {...rest} shape={finalShape} style={finalStyle} src={image}>
        {image ? undefined : avatarless ? '访' : children}
      </Avatar>
    );
  // One glyph needs no fitting: given as the icon, the avatar does not measure (and lay out) the page for it.
  // A numeric size gives icons half its size as their font, letters 18 px: the letter keeps its own.
  const letterStyle = typeof rest.size === 'number' ? { fontSize: 18, ...finalStyle } : finalStyle;
  return <Avatar {...rest} shape={finalShape} style={letterStyle} icon={rest.icon ?? <span>{letter}</span>} />;
}
