import { memo } from 'react';
import { ChannelMeta, isChannelId } from '../tables/channels';

export interface ChannelTagProps {
  channel: string;
  text?: string;
  iconOnly?: boolean;
  muted?: boolean;
}

/** Drawn again only when its props change: rows that swap conversations keep a channel's tag still. */
export const ChannelTag = memo(function ChannelTag({
  channel,
  text,
  iconOnly = false,
  muted = false,
}: ChannelTagProps) {
  const known = isChannelId(channel);
  const entry = ChannelMeta[known ? channel : 'unknown'];
  if (iconOnly && channel === 'unknown') return <span className="copyableText">未知</span>;
  if (iconOnly) {
    return (
      <span
        className={muted ? 'channelTagIcon channelTagMuted' : 'channelTagIcon'}
        title={entry.text}
        aria-label={entry.text}
        role="img"
      >
        {entry.icon}
      </span>
    );
  }
  return (
    <span className="channelTag">
      {entry.icon}
      <span className="copyableText">{text ?? entry.text}</span>
    </span>
  );
});
