import {
  ClockCircleOutlined,
  CustomerServiceOutlined,
  DisconnectOutlined,
  EyeOutlined,
  FileTextOutlined,
  FormOutlined,
  GlobalOutlined,
  LoginOutlined,
  MessageOutlined,
  SendOutlined,
  UserAddOutlined,
} from '@ant-design/icons';
import { Button, Modal, Spin, Timeline, Typography } from 'antd';
import type { ReactNode, UIEvent } from 'react';
import { resolveChannel } from '../../../core/identity/channelRules';
import { ChannelTag, DetailList } from '../../../core/widgets';
import { ClockText } from '../clock/ClockText';
import { CopyableAddress } from '../detail/CopyableAddress';
import type { ConversationItem } from '../model/conversationTypes';
import { relativeTimeText } from '../../../core/visitors/visitorPresence';
import type { VisitorTimelineEvent } from '../../../core/visitors/trailEvents';
import type { DodavaviProfile } from '../profile/profileTypes';
import { sourceLabel, trailEventDetail, trailEventView, type TrailIcon } from '../../../core/visitors/trailEvents';
import type { PresenceClock } from '../store/storeTypes';

const ICONS: Readonly<Record<TrailIcon, ReactNode>> = {
  message: <MessageOutlined />,
  disconnect: <DisconnectOutlined />,
  'customer-service': <CustomerServiceOutlined />,
  eye: <EyeOutlined />,
  send: <SendOutlined />,
  global: <GlobalOutlined />,
  'clock-circle': <ClockCircleOutlined />,
  'user-add': <UserAddOutlined />,
  login: <LoginOutlined />,
  form: <FormOutlined />,
  'file-text': <FileTextOutlined />,
};

const NEAR_BOTTOM_PX = 80;

interface VisitorTrailDialogProps {
  open: boolean;
  conversation?: ConversationItem;
  profile?: DodavaviProfile;
  events: readonly VisitorTimelineEvent[];
  loading: boolean;
  hasMore: boolean;
  presenceClock: PresenceClock;
  onLoadMore(): void;
  onClose(): void;
}

/** Where the visitor came from and what the visitor did, page by page. */
export function VisitorTrailDialog(props: VisitorTrailDialogProps) {
  const { conversation, profile, events, loading, hasMore } = props;
  const channel = resolveChannel(conversation?.channel || profile?.channel, { fallback: 'unknown' });
  const keyword = [profile?.searchEngine, profile?.entryKeyword].filter(Boolean).join(' / ');
  const onScroll = (event: UIEvent<HTMLDivElement>) => {
    const element = event.currentTarget;
    if (element.scrollHeight - element.scrollTop - element.clientHeight <= NEAR_BOTTOM_PX && hasMore && !loading) {
      props.onLoadMore();
    }
  };
  return (
    <Modal
      title="访客轨迹"
      open={props.open}
      width={560}
      onCancel={props.onClose}
      footer={
        <Button type="primary" onClick={props.onClose}>
          知道了
        </Button>
      }
    >
      <DetailList
        items={[
          {
            label: '来源',
            value: <ChannelTag channel={channel} text={sourceLabel(profile?.source || conversation?.source)} />,
          },
          {
            label: '搜索来源',
            value: profile?.sourcePlatform || profile?.searchEngine,
            hidden: !(profile?.sourcePlatform || profile?.searchEngine),
          },
          {
            label: '当前页',
            value: <CopyableAddress value={profile?.currentPage || conversation?.visitorCurrentPage} />,
            hidden: !(profile?.currentPage || conversation?.visitorCurrentPage),
          },
          { label: '页面标题', value: profile?.pageTitle, hidden: !profile?.pageTitle },
          { label: 'SEO关键词', value: profile?.seoKeywords?.join('、'), hidden: !profile?.seoKeywords?.length },
          { label: '进站关键词', value: keyword, hidden: !profile?.entryKeyword },
          {
            label: '最近活跃',
            value: profile?.lastSeen || conversation?.visitorLastSeenAt,
            hidden: !(profile?.lastSeen || conversation?.visitorLastSeenAt),
          },
          { label: '最后消息', value: conversation?.lastMessage, hidden: !conversation?.lastMessage },
        ]}
      />
      <div style={{ maxHeight: 320, overflow: 'auto', marginTop: 12 }} onScroll={onScroll} data-testid="trail-events">
        <Spin spinning={loading && events.length === 0}>
          {events.length === 0 ? (
            <Typography.Text type="secondary">{loading ? '正在加载轨迹' : '暂无轨迹事件'}</Typography.Text>
          ) : (
            <Timeline
              items={events.map((event, index) => {
                const view = trailEventView(event);
                const detail = trailEventDetail(event);
                return {
                  key: typeof event.id === 'string' ? event.id : String(index),
                  dot: ICONS[view.icon],
                  children: (
                    <div>
                      <strong>{view.label}</strong>{' '}
                      <Typography.Text type="secondary">
                        <ClockText clock={props.presenceClock} text={(now) => relativeTimeText(event.createdAt, now)} />
                      </Typography.Text>
                      {detail && (
                        <Typography.Paragraph
                          title={detail}
                          ellipsis={{ rows: 2 }}
                          style={{ margin: 0, wordBreak: 'break-all' }}
                        >
                          {detail}
                        </Typography.Paragraph>
                      )}
                    </div>
                  ),
                };
              })}
            />
          )}
        </Spin>
        {hasMore && (
          <Button type="text" size="small" onClick={props.onLoadMore} disabled={loading}>
            {loading ? '正在加载' : '加载更多轨迹'}
          </Button>
        )}
      </div>
    </Modal>
  );
}
