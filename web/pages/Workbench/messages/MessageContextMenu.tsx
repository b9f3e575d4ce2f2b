import { Menu, message as toast } from 'antd';
import { useEffect } from 'react';
import type { ChatMessage } from '../model/messageTypes';
import { failureMessage } from '../../../core/widgets';
import { copyChatImage, saveChatImage } from '../images';
import { copyableMessageText, copyPlainText, type MessageMenuAction } from './messageMenu';
import styles from './MessageView.module.css';

const CLOSE_AFTER_MS = 5000;

export interface OpenMenu {
  message: ChatMessage;
  rowKey: string;
  x: number;
  y: number;
  groups: MessageMenuAction[][];
  /** What the agent had selected inside this bubble. */
  selection: string;
}

const LABELS: Record<MessageMenuAction, string> = {
  copyImage: '复制图片',
  saveImage: '另存为',
  copyText: '复制文字',
  quote: '引用消息',
  recall: '撤回消息',
  discard: '删除消息',
};

/** "复制图片": the shell's copy on the desktop, the page's own in a browser. */
function copyImage(url: string) {
  copyChatImage(url).then(
    () => void toast.success('图片已复制'),
    (error: unknown) => {
      console.error('[clipboard] 系统图片复制失败', error);
      void toast.error(failureMessage(error, '图片复制失败，请稍后重试'));
    },
  );
}

/** "另存为": cancelling the dialog is no failure and says nothing. */
function saveImage(url: string, name: string) {
  saveChatImage(url, name).then(
    (outcome) => {
      if (outcome === true) void toast.success('图片已保存');
      else if (outcome === 'download') void toast.info('已发起图片下载，请查看浏览器下载列表');
    },
    (error: unknown) => {
      console.error('[image] 图片另存为失败', error);
      void toast.error(failureMessage(error, '图片保存失败，请稍后重试'));
    },
  );
}

interface Props {
  menu: OpenMenu;
  onClose: () => void;
  onQuote?: (message: ChatMessage) => void;
  onRecall?: (message: ChatMessage) => void;
  onDiscard?: (message: ChatMessage) => void;
}

/** The one open message menu: it closes after 5 s, on any scroll, resize or blur, and on a press elsewhere. */
export function MessageContextMenu({ menu, onClose, onQuote, onRecall, onDiscard }: Props) {
  useEffect(() => {
    const timer = window.setTimeout(onClose, CLOSE_AFTER_MS);
    const pressed = (event: globalThis.MouseEvent) => {
      if (!(event.target as Element).closest?.(`.${styles.messageContextMenuPopup}`)) onClose();
    };
    document.addEventListener('scroll', onClose, true);
    window.addEventListener('resize', onClose);
    window.addEventListener('blur', onClose);
    document.addEventListener('mousedown', pressed, true);
    return () => {
      window.clearTimeout(timer);
      document.removeEventListener('scroll', onClose, true);
      window.removeEventListener('resize', onClose);
      window.removeEventListener('blur', onClose);
      document.removeEventListener('mousedown', pressed, true);
    };
  }, [menu, onClose]);

  const run = (action: MessageMenuAction) => {
    onClose();
    if (action === 'quote') return onQuote?.(menu.message);
    if (action === 'recall') return onRecall?.(menu.message);
    if (action === 'discard') return onDiscard?.(menu.message);
    const attachment = menu.message.attachment;
    if (action === 'copyImage') return copyImage(attachment?.url ?? '');
    if (action === 'saveImage') return saveImage(attachment?.url ?? '', attachment?.name ?? '');
    copyPlainText(menu.selection || copyableMessageText(menu.message)).then(
      () => void toast.success('文字已复制'),
      (error: unknown) => {
        console.error('[clipboard] 文字复制失败', error);
        void toast.error('文字复制失败，请稍后重试');
      },
    );
  };
  const items = menu.groups.flatMap((group, index) => [
    ...(index > 0 ? [{ type: 'divider' as const }] : []),
    ...group.map((action) => ({
      key: action,
      label: LABELS[action],
      danger: action === 'recall' || action === 'discard',
    })),
  ]);
  return (
    <div className={styles.messageContextMenuPopup} style={{ left: menu.x, top: menu.y }} role="presentation">
      <Menu selectable={false} items={items} onClick={({ key }) => run(key as MessageMenuAction)} />
    </div>
  );
}
