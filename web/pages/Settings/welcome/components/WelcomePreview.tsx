import { Button, Modal } from 'antd';
import { RichTextViewer } from '../../../../core/widgets/richText/RichTextViewer';
import { previewTimeLabel, type WelcomeMessage } from '../model/welcomeMessages';
import styles from '../WelcomeTab.module.css';

/** The prepared sequence as a visitor receives it, each with its time after the connection. */
export function WelcomePreview({ messages, onClose }: { messages?: WelcomeMessage[]; onClose(): void }) {
  const labels = previewTimeLabel(messages ?? []);
  return (
    <Modal
      title="欢迎语预览"
      open={messages !== undefined}
      onCancel={onClose}
      footer={<Button onClick={onClose}>关闭</Button>}
    >
      {messages?.length ? (
        <div className={styles.previewList}>
          {messages.map((message, index) => (
            <div key={message.id} className={styles.previewItem}>
              <div className={styles.previewTime}>{labels[index]}</div>
              <div className={styles.previewBubble}>
                <RichTextViewer value={message.content} welcomeFormatting />
              </div>
            </div>
          ))}
        </div>
      ) : (
        <div className={styles.welcomeHint}>内容为空，保存后将使用团队统一欢迎语。</div>
      )}
    </Modal>
  );
}
