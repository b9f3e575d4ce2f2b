import {
  ClockCircleOutlined,
  CloseOutlined,
  DesktopOutlined,
  MessageOutlined,
  MobileOutlined,
  MoreOutlined,
  StarFilled,
  TagOutlined,
} from '@ant-design/icons';
import { Badge, Dropdown, Tag, Tooltip, type MenuProps } from 'antd';
import { memo, useState } from 'react';
import { ChannelTag, NameText, StillButton, VisitorAvatar } from '../../../core/widgets';
import { ClockText } from '../clock/ClockText';
import { VisitorFlagIcon } from '../components/VisitorFlagIcon';
import { hasRating } from '../model/conversationRating';
import type { ConversationItem } from '../model/conversationTypes';
import type { PresenceClock } from '../store/storeTypes';
import { visitorFlagOptions } from '../../../core/visitors/visitorFlags';
import { conversationPresenceDisplay } from '../../../core/visitors/visitorPresence';
import { effectiveVisitorChannel } from '../../../core/visitors/visitorPresentation';
import {
  blockItemDisabled,
  headerFlags,
  moreMenuKeys,
  ratingButton,
  slaLabel,
  type HeaderContext,
  type HeaderFlags,
} from './chatHeaderModel';
import styles from './ChatHeader.module.css';
import { shownName } from '../../../core/text/bidi';
import { shallowEqual } from '../../../core/records/keepUnchanged';

/** The header's permissions and the actions behind its buttons and menu. */
export interface ChatHeaderActions {
  canArchiveConversation: boolean;
  canCreateTicket: boolean;
  canTagConversation: boolean;
  canTransferConversation: boolean;
  canViewVisitorTrail: boolean;
  canManageNotes: boolean;
  tagSaving: boolean;
  archiveSaving: boolean;
  onClose(): void;
  onArchive(): void;
  onClaim(): void;
  onTag(): void;
  onRemoveTag?(tag: string): void;
  onTransfer(): void;
  onInviteRating(): void;
  onBlock(): void;
  onUnblock(): void;
  onCreateTicket(): void;
  onViewTrail(): void;
  onRemark(): void;
}

export interface ChatHeaderProps extends HeaderContext {
  conversation: ConversationItem;
  /** None while the conversation's messages failed to load. */
  messageCount?: number;
  presenceClock: PresenceClock;
  actions: ChatHeaderActions;
}

function DeviceMark({ conversation, online }: { conversation: ConversationItem; online: boolean }) {
  const device = conversation.visitorPresentation?.device;
  if (!device) return null;
  const label = device === 'desktop' ? '电脑' : '手机';
  return (
    <span
      className={[styles.deviceMark, online && styles.convDeviceIconOnline].filter(Boolean).join(' ')}
      role="img"
      aria-label={label}
    >
      {device === 'desktop' ? <DesktopOutlined /> : <MobileOutlined />}
    </span>
  );
}

/**
 * An overlay's open state, bound to the conversation it was opened on: another conversation shown
 * (a notice opens one without a click on the page) closes it, so nothing picked there acts on the
 * wrong one, and coming back does not open it again.
 */
function useOpenOn(conversationId: string) {
  const [openOn, setOpenOn] = useState<string>();
  if (openOn !== undefined && openOn !== conversationId) setOpenOn(undefined);
  return {
    open: openOn === conversationId,
    onOpenChange: (open: boolean) => setOpenOn(open ? conversationId : undefined),
  };
}

function FlagMark({ color, conversationId }: { color: string | undefined; conversationId: string }) {
  const overlay = useOpenOn(conversationId);
  const option = visitorFlagOptions.find((entry) => entry.value === color);
  if (!option) return null;
  const name = `${option.label}旗子`;
  return (
    <Tooltip title={name} {...overlay}>
      <VisitorFlagIcon className={styles.flagMark} style={{ color: option.color }} aria-label={name} />
    </Tooltip>
  );
}

function moreMenu(props: ChatHeaderProps, flags: HeaderFlags): MenuProps['items'] {
  const { actions } = props;
  const keys = moreMenuKeys(flags, props, actions);
  return keys.map((key, index) => {
    switch (key) {
      case 'divider':
        return { type: 'divider' as const, key: `divider-${index}` };
      case 'trail':
        return { key, label: '查看访客轨迹', onClick: actions.onViewTrail };
      case 'remark':
        return { key, label: '添加会话备注', onClick: actions.onRemark };
      case 'ticket':
        return { key, label: '创建工单', disabled: !flags.canAct, onClick: actions.onCreateTicket };
      case 'block':
        return {
          key,
          label: flags.blocked ? '取消拉黑' : '加入黑名单',
          disabled: blockItemDisabled(flags, props),
          onClick: flags.blocked ? actions.onUnblock : actions.onBlock,
        };
    }
  });
}

// Made once, so that the buttons they sit in draw only when their own props change.
const TAG_ICON = <TagOutlined />;
const MORE_ICON = <MoreOutlined />;

function HeaderButtons(props: ChatHeaderProps & { flags: HeaderFlags }) {
  const { conversation, actions, flags, interactionPending, readOnly } = props;
  const rating = ratingButton(conversation);
  const ratingDisabled = !flags.canAct || !rating.allowed;
  const ratingTip = useOpenOn(conversation.id ?? '');
  const more = useOpenOn(conversation.id ?? '');
  return (
    <div className={styles.headerActions}>
      {conversation.status === 'queue' && !readOnly && (
        <StillButton size="small" type="primary" disabled={!flags.canClaim} onClick={actions.onClaim}>
          接入
        </StillButton>
      )}
      {actions.canTagConversation && (
        <StillButton
          size="small"
          className={styles.tagButton}
          icon={TAG_ICON}
          aria-label="打标签"
          title="打标签"
          disabled={actions.tagSaving}
          onClick={actions.onTag}
        >
          打标签
        </StillButton>
      )}
      {actions.canTransferConversation && (
        <StillButton size="small" disabled={!flags.canAct} onClick={actions.onTransfer}>
          转接
        </StillButton>
      )}
      <Tooltip title={rating.tooltip} {...ratingTip}>
        {/* A disabled button swallows the hover; the span carries the tooltip. */}
        <span className={styles.tooltipHost}>
          <StillButton size="small" disabled={ratingDisabled} onClick={actions.onInviteRating}>
            {rating.label}
          </StillButton>
        </span>
      </Tooltip>
      <Dropdown
        menu={{ items: moreMenu(props, flags) }}
        {...more}
        trigger={['click']}
        placement="bottomRight"
        disabled={interactionPending}
      >
        <StillButton size="small" icon={MORE_ICON} aria-label="更多操作" disabled={interactionPending} />
      </Dropdown>
      {actions.canArchiveConversation ? (
        <StillButton
          size="small"
          type="primary"
          danger
          disabled={interactionPending || actions.archiveSaving}
          onClick={actions.onArchive}
        >
          删除
        </StillButton>
      ) : (
        <StillButton
          size="small"
          type="primary"
          danger
          disabled={interactionPending || !flags.canEnd}
          onClick={actions.onClose}
        >
          结束
        </StillButton>
      )}
    </div>
  );
}

/** The props as drawn: the actions object is rebuilt at each page draw, its fields are what counts. */
function sameHeaderProps(before: ChatHeaderProps, after: ChatHeaderProps): boolean {
  return (
    shallowEqual({ ...before, actions: null }, { ...after, actions: null }) &&
    shallowEqual(before.actions, after.actions)
  );
}

/** The conversation header: who the visitor is, where from, the conversation's state and its actions. */
export const ChatHeader = memo(function ChatHeader(props: ChatHeaderProps) {
  const { conversation, actions, interactionPending } = props;
  const flags = headerFlags(conversation, props);
  const closed = conversation.status === 'closed';
  const channel = effectiveVisitorChannel(conversation) ?? conversation.channel;
  const tags = conversation.tags ?? [];
  const removable = actions.canTagConversation && actions.onRemoveTag;
  return (
    <div className={styles.chatHeader}>
      <span className={styles.headerAvatar}>
        <Badge count={conversation.unread} size="small" offset={[-4, 4]} color="#FF3B30">
          <VisitorAvatar
            size={36}
            name={conversation.visitor}
            vip={conversation.vip}
            src={conversation.visitorAvatarUrl}
            identity={conversation}
            channel={conversation.avatarChannel ?? conversation.channel}
            muted={flags.muted}
          />
        </Badge>
        <DeviceMark conversation={conversation} online={flags.shownOnline} />
      </span>
      <div className={styles.headerMain}>
        <div className={styles.titleLine}>
          <span
            className={`${styles.chatTitle} copyableText`}
            title={shownName(conversation.visitor)}
            style={flags.muted ? { color: '#808080' } : undefined}
          >
            <NameText text={conversation.visitor} />
          </span>
          <span className={styles.titleChannel}>
            <ChannelTag channel={channel} iconOnly />
          </span>
          {conversation.channelAccountName && (
            <span className={`${styles.accountName} copyableText`} title={conversation.channelAccountName}>
              {conversation.channelAccountName}
            </span>
          )}
          <FlagMark color={conversation.visitorFlagColor} conversationId={conversation.id ?? ''} />
          {conversation.vip && (
            <Tag color="gold" className={styles.vipTag}>
              VIP
            </Tag>
          )}
        </div>
        <div className={styles.subLine}>
          <span className={styles.headerMetric}>{flags.stateLabel}</span>
          {!closed && (
            <span className={styles.headerMetric}>
              <ClockText
                clock={props.presenceClock}
                text={(now) => conversationPresenceDisplay(conversation, now).label}
              />
            </span>
          )}
          <span className={styles.headerMetric}>
            <ClockCircleOutlined /> SLA{' '}
            <ClockText clock={props.presenceClock} text={(now) => slaLabel(conversation, now)} />
          </span>
          {props.messageCount !== undefined && (
            <span className={styles.headerMetric}>
              <MessageOutlined /> {props.messageCount} 条消息
            </span>
          )}
          {hasRating(conversation) && (
            <span className={styles.headerMetric}>
              <StarFilled className={styles.ratingStar} />{' '}
              {conversation.ratingScore !== undefined ? `${conversation.ratingScore} 星评价` : '已评价'}
            </span>
          )}
          {tags.map((tag) => (
            <Tag key={tag} className={styles.headerTag}>
              <span className="copyableText">{tag}</span>
              {removable && (
                <button
                  type="button"
                  className={styles.tagRemove}
                  aria-label={`移除标签 ${tag}`}
                  title={`移除标签 ${tag}`}
                  disabled={interactionPending || actions.tagSaving}
                  onClick={() => actions.onRemoveTag?.(tag)}
                >
                  <CloseOutlined />
                </button>
              )}
            </Tag>
          ))}
        </div>
      </div>
      <HeaderButtons {...props} flags={flags} />
    </div>
  );
}, sameHeaderProps);
