import { FileOutlined, InfoCircleOutlined } from '@ant-design/icons';
import { Avatar, Image, message } from 'antd';
import { resolveMediaUrl } from '../../api/mediaUrl';
import { normalizeExternalUrl } from '../../text/links';
import { NameText } from '../NameText';
import { RichTextViewer } from '../richText/RichTextViewer';
import { UserAvatar } from '../UserAvatar';
import { VisitorAvatar } from '../VisitorAvatar';
import { VoiceMessagePlayer } from '../voiceMessage/VoiceMessagePlayer';
import { historyTimeText, imageAddressIn, keywordParts, videoAddressIn } from './historyText';
import type { HistoryConversation, HistoryFilter, HistoryMessage } from './historyTypes';

const MEDIA_TYPES = ['image', 'voice', 'video'];
const LINKS_SHOWN = 3;

function Marked({ text, keyword }: { text: string; keyword: string }) {
  return (
    <>
      {keywordParts(text, keyword).map((part, index) =>
        part.match ? (
          <mark key={index} className="historyMatch">
            {part.text}
          </mark>
        ) : (
          <span key={index}>{part.text}</span>
        ),
      )}
    </>
  );
}

interface EntryContext {
  conversation?: HistoryConversation;
  filter: HistoryFilter;
  keyword: string;
}

function EntryAvatar({ entry, conversation }: { entry: HistoryMessage; conversation?: HistoryConversation }) {
  if (entry.from === 'system') return <Avatar size={40} icon={<InfoCircleOutlined />} />;
  if (entry.from === 'visitor') {
    // A message of another conversation keeps its own face, not this visitor's.
    const same = !entry.conversationId || entry.conversationId === conversation?.id;
    return (
      <VisitorAvatar
        size={40}
        src={(same ? conversation?.visitorAvatarUrl : undefined) || entry.senderAvatarUrl}
        name={entry.senderName || conversation?.visitor || '访客'}
        vip={conversation?.vip}
        channel={same ? conversation?.avatarChannel : undefined}
        identity={same ? conversation : entry}
      />
    );
  }
  return <UserAvatar size={40} src={entry.senderAvatarUrl} name={entry.senderName || '客服'} accent />;
}

const senderText = (entry: HistoryMessage, conversation?: HistoryConversation) =>
  entry.senderName?.trim() ||
  (entry.from === 'visitor' ? conversation?.visitor || '访客' : entry.from === 'system' ? '系统' : '客服');

function EntryBody({ entry, filter, keyword, hasLinks }: EntryContext & { entry: HistoryMessage; hasLinks: boolean }) {
  const url = resolveMediaUrl(entry.attachment?.url);
  if (entry.type === 'voice') {
    return <VoiceMessagePlayer compact src={url} name={entry.attachment?.name} size={entry.attachment?.size} />;
  }
  if (entry.type === 'video') {
    const video = url ?? resolveMediaUrl(videoAddressIn(entry.content));
    return video ? (
      <video controls preload="metadata" src={video} title={entry.attachment?.name || '视频'} width={240} />
    ) : (
      '视频加载失败'
    );
  }
  if (entry.type === 'image') {
    const image = url ?? resolveMediaUrl(imageAddressIn(entry.content));
    return image ? (
      <Image width={64} height={48} src={image} alt={entry.attachment?.name || '图片'} preview={{ mask: '查看' }} />
    ) : (
      '图片加载失败'
    );
  }
  if (filter === 'link' && hasLinks) return null;
  // Rich text shows formatted, in a search too; plain text shows its matches marked.
  if (entry.contentHtml)
    return <RichTextViewer value={entry.contentHtml} welcomeFormatting={entry.welcomeFormatting} />;
  return <Marked text={entry.attachment?.name || entry.content || '[附件]'} keyword={keyword} />;
}

function EntryLinks({
  links,
  keyword,
  openLink,
}: {
  links: string[];
  keyword: string;
  openLink(url: string): Promise<void>;
}) {
  const open = (url: string) => {
    openLink(url).catch((error: unknown) => {
      void message.error(error instanceof Error && error.message ? error.message : '链接打开失败');
    });
  };
  return (
    <div style={{ display: 'flex', flexDirection: 'column' }}>
      {links.map((link) => {
        const target = normalizeExternalUrl(link);
        return (
          <a
            key={link}
            href={target || undefined}
            onClick={(event) => {
              event.preventDefault();
              if (target) open(target);
            }}
          >
            <Marked text={link} keyword={keyword} />
          </a>
        );
      })}
    </div>
  );
}

export interface HistoryEntryProps extends EntryContext {
  entry: HistoryMessage;
  /** The message's links, by the host's message rules. */
  links: string[];
  openLink(url: string): Promise<void>;
}

/** One message of the history: who sent it and when, what it says, its file and its links. */
export function HistoryEntry({ entry, links, openLink, ...context }: HistoryEntryProps) {
  const shownLinks = links.slice(0, LINKS_SHOWN);
  const attachment = entry.attachment && !MEDIA_TYPES.includes(entry.type ?? '');
  return (
    <div style={{ display: 'flex', gap: 8 }} data-history-message="">
      <EntryAvatar entry={entry} conversation={context.conversation} />
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ color: '#667085', fontSize: 12 }}>
          <NameText text={senderText(entry, context.conversation)} /> {historyTimeText(entry.timestamp, entry.time)}
        </div>
        <div style={{ wordBreak: 'break-word' }}>
          <EntryBody entry={entry} hasLinks={links.length > 0} {...context} />
        </div>
        {attachment && (
          <div>
            <FileOutlined /> <NameText text={entry.attachment?.name ?? ''} /> {entry.attachment?.size}
          </div>
        )}
        {shownLinks.length > 0 && <EntryLinks links={shownLinks} keyword={context.keyword} openLink={openLink} />}
      </div>
    </div>
  );
}
