import { FileOutlined, PictureOutlined, VideoCameraOutlined } from '@ant-design/icons';
import { message as toast } from 'antd';
import type { ReactNode } from 'react';
import { splitTextLinks } from '../../../core/text/links';
import { openExternal } from '../../../core/text/openExternal';
import { failureMessage, NameText } from '../../../core/widgets';
import { RichTextViewer } from '../../../core/widgets/richText/RichTextViewer';
import { ImageBubble } from '../images';
import { messageHtml } from '../model/messageHtml';
import type { ChatMessage } from '../model/messageTypes';
import { renderWechatEmoji } from '../model/wechatEmoji';
import { VoiceMessagePlayer } from '../../../core/widgets/voiceMessage/VoiceMessagePlayer';
import styles from './MessageView.module.css';

function PlainText({ text }: { text: string }) {
  return (
    <span className="copyableText">
      {splitTextLinks(text).map((segment, index) =>
        segment.type === 'link' ? (
          <a
            key={index}
            className={styles.plainMessageLink}
            href={segment.href}
            onClick={(event) => {
              event.preventDefault();
              openExternal(segment.href).catch(
                (error: unknown) => void toast.error(failureMessage(error, '链接打开失败')),
              );
            }}
          >
            {segment.value}
          </a>
        ) : (
          <span key={index}>{renderWechatEmoji(segment.value, styles.wechatEmoji ?? '')}</span>
        ),
      )}
    </span>
  );
}

const missingMedia = (icon: ReactNode, text: string) => (
  <span className={styles.mediaHint}>
    {icon} {text}
  </span>
);

/** The content of a message's bubble, by its type. */
export function BubbleContent({ message, onSettled }: { message: ChatMessage; onSettled: () => void }) {
  const attachment = message.attachment;
  switch (message.type) {
    case 'image':
      if (attachment?.url) {
        return <ImageBubble src={attachment.url} alt={attachment.name} onLayoutSettled={onSettled} />;
      }
      return missingMedia(<PictureOutlined />, attachment ? '图片暂无法预览' : '图片正在同步或已失效');
    case 'voice':
      return (
        <VoiceMessagePlayer
          src={attachment?.url}
          name={attachment?.name}
          size={attachment?.size}
          onLayoutSettled={onSettled}
        />
      );
    case 'video':
      if (attachment?.url) {
        return (
          <video
            className={styles.videoBubble}
            controls
            preload="metadata"
            src={attachment.url}
            title={attachment.name || '视频'}
            onLoadedMetadata={onSettled}
            onError={onSettled}
          />
        );
      }
      return missingMedia(<VideoCameraOutlined />, attachment ? '视频暂无法播放' : '视频正在同步或已失效');
    case 'file':
      if (attachment) {
        return (
          <span className={styles.fileBubble}>
            <FileOutlined />
            <NameText className="copyableText" text={attachment.name} />
            <span className={styles.mediaSize}>{attachment.size}</span>
          </span>
        );
      }
      break;
    default:
      break;
  }
  const html = messageHtml(message);
  if (html !== undefined) {
    return (
      <RichTextViewer
        value={html}
        className={styles.chatRichText}
        welcomeFormatting={message.welcomeFormatting}
        adaptDefaultTextColor={message.from === 'agent'}
      />
    );
  }
  return <PlainText text={message.content} />;
}
