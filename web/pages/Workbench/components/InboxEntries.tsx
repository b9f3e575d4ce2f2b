import { BellOutlined, EyeInvisibleOutlined, SafetyCertificateFilled } from '@ant-design/icons';
import { Badge, Button, Tooltip } from 'antd';
import { ClockText } from '../clock/ClockText';
import type { SupportInboxEntry, SystemInboxEntry } from '../inbox/inboxEntries';
import { relativeTimeText } from '../../../core/visitors/visitorPresence';
import type { PresenceClock } from '../store/storeTypes';
import styles from './ConversationList.module.css';
import supportAvatar from './supportAvatar.svg';

interface InboxEntriesProps {
  systemEntries: readonly SystemInboxEntry[];
  supportEntries: readonly SupportInboxEntry[];
  presenceClock: PresenceClock;
  activeId: string;
  onSystemSelect(id: string): void;
  onSystemHide(id: string): void;
  onSupportSelect(id: string): void;
}

const itemClass = (active: boolean) => [styles.convItem, active && styles.convItemActive].filter(Boolean).join(' ');

/** The system and support inbox entries below the conversation rows. */
export function InboxEntries(props: InboxEntriesProps) {
  if (!props.systemEntries.length && !props.supportEntries.length) return null;
  return (
    <div className={styles.inboxEntries}>
      {props.systemEntries.map((entry) => (
        <div key={entry.id} className={styles.inboxEntry}>
          <button
            type="button"
            className={`${itemClass(props.activeId === entry.id)} ${styles.systemEntry}`}
            data-list-key={`system:${entry.id}`}
            data-copyable-control="true"
            onClick={() => props.onSystemSelect(entry.id)}
          >
            <span className={styles.convAvatar}>
              <Badge count={entry.unread} size="small" offset={[-12, 4]} color="#FF3B30" overflowCount={99}>
                <span className={styles.systemInboxIcon}>
                  <BellOutlined />
                </span>
              </Badge>
            </span>
            <span className={styles.convMain}>
              <span className={styles.convTop}>
                <span className={styles.convIdentity}>
                  <span className={`${styles.convName} copyableText`}>{entry.title}</span>
                  <span className={`${styles.convChannel} copyableText`}>系统消息</span>
                </span>
                <span className={styles.convTime}>
                  <ClockText clock={props.presenceClock} text={(now) => relativeTimeText(entry.receivedAt, now)} />
                </span>
              </span>
              <span className={styles.convMessage} title={entry.description}>
                {entry.description}
              </span>
            </span>
          </button>
          <Tooltip title="隐藏系统消息">
            <Button
              size="small"
              type="text"
              className={styles.inboxHide}
              aria-label="隐藏系统消息"
              icon={<EyeInvisibleOutlined />}
              onClick={() => props.onSystemHide(entry.id)}
            />
          </Tooltip>
        </div>
      ))}
      {props.supportEntries.map((entry) => (
        <button
          key={entry.id}
          type="button"
          className={itemClass(props.activeId === entry.id)}
          data-list-key={`support:${entry.id}`}
          data-copyable-control="true"
          onClick={() => props.onSupportSelect(entry.id)}
        >
          <span className={styles.convAvatar}>
            <img className={styles.VelmoraSupportInboxIcon} src={supportAvatar} alt="Velmora客服" />
          </span>
          <span className={styles.convMain}>
            <span className={styles.convIdentity}>
              <span className={`${styles.convName} copyableText`}>{entry.title}</span>
              <Tooltip title="Velmora官方认证">
                <SafetyCertificateFilled className={styles.supportVerified} aria-label="Velmora官方认证" />
              </Tooltip>
            </span>
            <span className={styles.convMessage} title="官方客服咨询">
              官方客服咨询
            </span>
          </span>
        </button>
      ))}
    </div>
  );
}
