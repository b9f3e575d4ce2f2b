import { FileOutlined, InfoCircleOutlined, ReloadOutlined, SearchOutlined } from '@ant-design/icons';
import { Avatar, Button, Drawer, Empty, Image, Input, Pagination, Segmented, Select, Spin, message } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { resolveMediaUrl } from '../../api/mediaUrl';
import { normalizeExternalUrl } from '../../text/links';
import { NameText } from '../NameText';
import { RichTextViewer } from '../richText/RichTextViewer';
import { UserAvatar } from '../UserAvatar';
import { VisitorAvatar } from '../VisitorAvatar';
import { VoiceMessagePlayer } from '../voiceMessage/VoiceMessagePlayer';
import { historyTimeText, imageAddressIn, keywordParts, newestFirst, videoAddressIn } from './historyText';

export type HistoryFilter = 'all' | 'text' | 'image' | 'voice' | 'video' | 'file' | 'link';
export type HistoryRange = 'all' | 'today' | 'week' | 'month';

/** What the drawer reads of a message; the hosts' message records carry these fields. */
export interface HistoryMessage {
  id?: string;
  conversationId?: string;
  from: 'visitor' | 'system' | 'agent';
  type?: string;
  content: string;
  contentHtml?: string;
  welcomeFormatting?: boolean;
  time: string;
  timestamp?: string;
  senderName?: string;
  senderAvatarUrl?: string;
  attachment?: { name: string; size: string; url?: string };
}

export interface HistoryConversation {
  id?: string;
  visitor?: string;
  visitorAvatarUrl?: string;
  avatarChannel?: string;
  vip?: boolean;
}

export interface ChatHistoryDrawerProps<M extends HistoryMessage> {
  open: boolean;
  conversation?: HistoryConversation;
  messages: readonly M[];
  loading: boolean;
  hasMore: boolean;
  page: number;
  pageSize: number;
  total: number;
  filter: HistoryFilter;
  range: HistoryRange;
  keyword: string;
  /** The links of a message, by the host's message rules. */
  linksOf(message: M): string[];
  /** Opens a link outside the page; rejects with the reason it could not. */
  openLink(url: string): Promise<void>;
  onClose(): void;
  onRefresh(): void;
  onSearch(text: string): void;
  onFilterChange(filter: HistoryFilter): void;
  onRangeChange(range: HistoryRange): void;
  onPageChange(page: number): void;
}

const TYPE_OPTIONS: { label: string; value: HistoryFilter }[] = [
  { label: '全部', value: 'all' },
  { label: '文字', value: 'text' },
  { label: '图片', value: 'image' },
  { label: '语音', value: 'voice' },
  { label: '视频', value: 'video' },
  { label: '文件', value: 'file' },
  { label: '链接', value: 'link' },
];
const RANGE_OPTIONS: { label: string; value: HistoryRange }[] = [
  { label: '全部时间', value: 'all' },
  { label: '今天', value: 'today' },
  { label: '近 7 天', value: 'week' },
  { label: '近 30 天', value: 'month' },
];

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

/** One conversation's messages, page by page, searched and narrowed by type and time. */
export function ChatHistoryDrawer<M extends HistoryMessage>(props: ChatHistoryDrawerProps<M>) {
  const { conversation, keyword, filter } = props;
  const [text, setText] = useState(keyword);
  const [shown, setShown] = useState<readonly M[]>(props.messages);
  const search = useRef<HTMLInputElement | null>(null);
  useEffect(() => setText(keyword), [keyword]);
  useEffect(() => {
    if (!props.loading) setShown(props.messages);
  }, [props.messages, props.loading]);
  const list = newestFirst(props.loading && shown.length ? shown : props.messages);
  const sameConversation = (entry: M) => !entry.conversationId || entry.conversationId === conversation?.id;

  const open = (url: string) => {
    props.openLink(url).catch((error: unknown) => {
      void message.error(error instanceof Error && error.message ? error.message : '链接打开失败');
    });
  };

  const body = (entry: M) => {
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
    if (filter === 'link' && props.linksOf(entry).length) return null;
    // Rich text shows formatted, in a search too; plain text shows its matches marked.
    if (entry.contentHtml) {
      return <RichTextViewer value={entry.contentHtml} welcomeFormatting={entry.welcomeFormatting} />;
    }
    return <Marked text={entry.attachment?.name || entry.content || '[附件]'} keyword={keyword} />;
  };

  const avatar = (entry: M) => {
    if (entry.from === 'system') return <Avatar size={40} icon={<InfoCircleOutlined />} />;
    if (entry.from === 'visitor') {
      const same = sameConversation(entry);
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
  };

  const sender = (entry: M) =>
    entry.senderName?.trim() ||
    (entry.from === 'visitor' ? conversation?.visitor || '访客' : entry.from === 'system' ? '系统' : '客服');

  return (
    <Drawer
      title="聊天记录"
      width={440}
      open={props.open}
      onClose={props.onClose}
      afterOpenChange={(visible) => visible && search.current?.focus()}
      extra={
        <Button size="small" icon={<ReloadOutlined spin={props.loading} />} onClick={props.onRefresh}>
          刷新
        </Button>
      }
    >
      <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
        <strong>{conversation?.visitor || '当前会话'}</strong>
        <span>{`第 ${props.page} 页，当前 ${list.length} 条`}</span>
        <Input.Search
          ref={(element) => {
            search.current = element?.input ?? null;
          }}
          allowClear
          prefix={<SearchOutlined />}
          placeholder="搜索聊天内容、语音、文件名、链接"
          enterButton="搜索"
          value={text}
          onChange={(event) => setText(event.target.value)}
          // Also called, with the empty text, when the box is cleared.
          onSearch={(value) => props.onSearch(value)}
        />
        <Select value={props.range} options={RANGE_OPTIONS} onChange={props.onRangeChange} />
        <Segmented
          className="agent-filter-segmented"
          value={filter}
          options={TYPE_OPTIONS}
          onChange={(value) => props.onFilterChange(value as HistoryFilter)}
        />
      </div>
      <Spin spinning={props.loading}>
        {list.length === 0 ? (
          <Empty
            style={{ marginTop: 72 }}
            image={Empty.PRESENTED_IMAGE_SIMPLE}
            description={keyword || filter !== 'all' ? '没有匹配记录' : '暂无聊天记录'}
          />
        ) : (
          <div style={{ display: 'flex', flexDirection: 'column', gap: 12, marginTop: 12 }}>
            {list.map((entry, index) => {
              const links = props.linksOf(entry).slice(0, 3);
              const attachment = entry.attachment && !['image', 'voice', 'video'].includes(entry.type ?? '');
              return (
                <div key={entry.id || index} style={{ display: 'flex', gap: 8 }} data-history-message="">
                  {avatar(entry)}
                  <div style={{ flex: 1, minWidth: 0 }}>
                    <div style={{ color: '#667085', fontSize: 12 }}>
                      <NameText text={sender(entry)} /> {historyTimeText(entry.timestamp, entry.time)}
                    </div>
                    <div style={{ wordBreak: 'break-word' }}>{body(entry)}</div>
                    {attachment && (
                      <div>
                        <FileOutlined /> <NameText text={entry.attachment?.name ?? ''} /> {entry.attachment?.size}
                      </div>
                    )}
                    {links.length > 0 && (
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
                    )}
                  </div>
                </div>
              );
            })}
          </div>
        )}
      </Spin>
      {(props.hasMore || props.page > 1 || props.total > props.pageSize) && (
        <Pagination
          size="small"
          style={{ marginTop: 12 }}
          current={props.page}
          pageSize={props.pageSize}
          total={props.total}
          showSizeChanger={false}
          showTotal={(total) => `共 ${total} 条`}
          onChange={props.onPageChange}
        />
      )}
    </Drawer>
  );
}
