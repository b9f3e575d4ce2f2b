import { DeleteOutlined } from '@ant-design/icons';
import { Button, InputNumber, Tooltip } from 'antd';
import { WelcomeMessageEditor } from '../editor/WelcomeMessageEditor';
import type { WelcomeMessage } from '../model/welcomeMessages';
import styles from '../WelcomeTab.module.css';

export interface WelcomeMessageCardProps {
  message: WelcomeMessage;
  index: number;
  busy: boolean;
  editorDisabled: boolean;
  onContentChange(id: string, content: string): void;
  onDelayChange(id: string, delaySeconds: number): void;
  onDelete(id: string): void;
  onUploadingChange(id: string, uploading: boolean): void;
}

/** One welcome message: its place in the sequence, its delay and its editor. */
export function WelcomeMessageCard({ message, index, busy, editorDisabled, ...actions }: WelcomeMessageCardProps) {
  const position = index + 1;
  return (
    <div className={styles.welcomeCard} data-welcome-index={index}>
      <div className={styles.cardHead}>
        <span className={styles.badge}>{String(position).padStart(2, '0')}</span>
        <span className={styles.cardTitle}>{index === 0 ? '首条接通欢迎语' : '跟进欢迎语'}</span>
        {index === 0 ? (
          <span className={styles.immediate}>立即发送</span>
        ) : (
          <span className={styles.delay}>
            距上一条
            <InputNumber
              size="small"
              className={styles.delayInput}
              min={1}
              max={600}
              precision={0}
              aria-label={`第 ${position} 条发送间隔`}
              value={message.delaySeconds || null}
              disabled={busy}
              onChange={(value) => actions.onDelayChange(message.id, typeof value === 'number' ? value : 0)}
            />
            秒
          </span>
        )}
        <Tooltip title="删除">
          <Button
            type="text"
            size="small"
            danger
            className={styles.cardDelete}
            icon={<DeleteOutlined />}
            aria-label={`删除第 ${position} 条欢迎语`}
            disabled={busy}
            onClick={() => actions.onDelete(message.id)}
          />
        </Tooltip>
      </div>
      <WelcomeMessageEditor
        value={message.content}
        disabled={editorDisabled}
        onChange={(content) => actions.onContentChange(message.id, content)}
        onUploadingChange={(uploading) => actions.onUploadingChange(message.id, uploading)}
      />
    </div>
  );
}
