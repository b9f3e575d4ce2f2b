import { SoundOutlined } from '@ant-design/icons';
import { Button, message } from 'antd';
import { useEffect, useState } from 'react';
import { shownName } from '../../text/bidi';
import { openExternal } from '../../text/openExternal';
import { failureMessage } from '../failureMessage';
import styles from './VoiceMessagePlayer.module.css';

export interface VoiceMessagePlayerProps {
  src?: string;
  name?: string;
  size?: string;
  compact?: boolean;
  onLayoutSettled?: () => void;
}

/**
 * A voice message, in the message view and the chat history: its header, the player, and the
 * original file for formats the engine cannot play.
 */
export function VoiceMessagePlayer({ src, name, size, compact, onLayoutSettled }: VoiceMessagePlayerProps) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [src]);
  const label = shownName(name || '') || '语音消息';
  return (
    <div className={[styles.voiceMessage, compact && styles.voiceMessageCompact].filter(Boolean).join(' ')}>
      <div className={styles.voiceHeader} title={label}>
        <SoundOutlined /> <span>语音消息</span>
        {size && <span className={styles.voiceSize}>{size}</span>}
      </div>
      {src ? (
        <audio
          controls
          preload="metadata"
          src={src}
          aria-label={`播放${label}`}
          onLoadedMetadata={onLayoutSettled}
          onCanPlay={onLayoutSettled}
          onError={() => {
            setFailed(true);
            onLayoutSettled?.();
          }}
        />
      ) : (
        <div className={styles.voiceHint}>语音正在同步或已失效</div>
      )}
      {failed && (
        <div role="status" className={styles.voiceHint}>
          当前语音格式无法直接播放
        </div>
      )}
      {src && /^https?:/i.test(src) && (
        <Button
          size="small"
          type="link"
          onClick={() => {
            openExternal(src).catch((error: unknown) => void message.error(failureMessage(error, '语音文件打开失败')));
          }}
        >
          打开原文件
        </Button>
      )}
    </div>
  );
}
