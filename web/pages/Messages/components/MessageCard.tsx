import { CheckOutlined, FileAddOutlined, MailOutlined, PhoneOutlined } from '@ant-design/icons';
import { Button, Tooltip } from 'antd';
import { OfflineMessageStatusMeta } from '../../../core/tables/statusTables';
import { ChannelTag, StatusTag, VisitorAvatar } from '../../../core/widgets';
import type { OfflineMessageItem } from '../model/offlineMessageItem';
import styles from './MessageCard.module.css';

interface MessageCardProps {
  item: OfflineMessageItem;
  canCreateTicket: boolean;
  onProcess(item: OfflineMessageItem): void;
  onCreateTicket(item: OfflineMessageItem): void;
}

/** One offline message: who left it, how to reach them, what they wrote, and the two actions. */
export function MessageCard({ item, canCreateTicket, onProcess, onCreateTicket }: MessageCardProps) {
  const pending = item.status === 'unread';
  const ticketButton = (
    <Button
      type="link"
      size="small"
      icon={<FileAddOutlined />}
      disabled={!canCreateTicket}
      onClick={() => onCreateTicket(item)}
    >
      工单
    </Button>
  );
  return (
    <li className={styles.messageCard} data-message-id={item.id}>
      <VisitorAvatar size={42} name={item.visitor} src={item.avatarUrl} identity={item} channel={item.avatarChannel} />
      <div className={styles.main}>
        <div className={styles.title}>
          <span className={`${styles.visitor} copyableText`}>{item.visitor}</span>
          <span className={styles.contact}>
            {item.contact.includes('@') ? <MailOutlined /> : <PhoneOutlined />}
            <span className="copyableText">{item.contact}</span>
          </span>
          <StatusTag value={item.status} meta={OfflineMessageStatusMeta} />
        </div>
        <div className={`${styles.messageCardContent} copyableText`}>{item.content}</div>
        {item.replyContent && <div className={styles.messageCardNote}>回复已记录，尚未通过邮件或短信发送</div>}
        <div className={styles.channel}>
          渠道：
          <ChannelTag channel={item.channel} />
        </div>
        <div className={styles.messageCardActions}>
          <Button type="link" size="small" icon={<CheckOutlined />} disabled={!pending} onClick={() => onProcess(item)}>
            {pending ? '处理' : '已处理'}
          </Button>
          {canCreateTicket ? ticketButton : <Tooltip title="缺少工单创建权限">{ticketButton}</Tooltip>}
        </div>
      </div>
      <span className={`${styles.messageCardTime} copyableText`}>{item.time}</span>
    </li>
  );
}
