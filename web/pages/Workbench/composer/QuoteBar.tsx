import { CloseOutlined } from '@ant-design/icons';
import { Button, Image } from 'antd';
import { NameText } from '../../../core/widgets';
import type { QuotedMessage } from '../model/messageTypes';
import styles from './MessageComposer.module.css';

export function QuoteBar({
  quote,
  visitorName,
  onCancel,
}: {
  quote: QuotedMessage;
  visitorName: string;
  onCancel(): void;
}) {
  const sender = quote.senderName || (quote.from === 'visitor' ? visitorName : '客服');
  const image = quote.type === 'image' && quote.imageUrl;
  return (
    <div className={styles.composerQuote}>
      {image ? (
        <Image src={quote.imageUrl} width={40} height={40} style={{ objectFit: 'cover' }} preview={{ mask: false }} />
      ) : null}
      <span className={styles.quoteLabel}>正在引用</span>
      <NameText text={sender} />
      <span className={styles.quoteSummary}>{quote.summary || (quote.type === 'image' ? '[图片]' : '')}</span>
      <Button size="small" type="text" icon={<CloseOutlined />} aria-label="取消引用" onClick={onCancel} />
    </div>
  );
}
