import { Button, Input } from 'antd';
import styles from './WelcomeMessageEditor.module.css';

export interface LinkDraft {
  text: string;
  href: string;
}

export interface LinkEditorRowProps {
  draft: LinkDraft;
  inLink: boolean;
  onDraftChange(draft: LinkDraft): void;
  onApply(): void;
  onTest(): void;
  onRemove(): void;
}

/** The row under the toolbar where a link's text and address are edited. */
export function LinkEditorRow({ draft, inLink, onDraftChange, onApply, onTest, onRemove }: LinkEditorRowProps) {
  return (
    <div className={styles.linkRow}>
      <Input
        size="small"
        className={styles.linkText}
        aria-label="链接显示文字"
        placeholder="显示文字（留空则显示链接）"
        value={draft.text}
        onChange={(event) => onDraftChange({ ...draft, text: event.target.value })}
      />
      <Input
        size="small"
        className={styles.linkHref}
        aria-label="链接地址"
        placeholder="链接，如 www.velmora.cn/activity"
        value={draft.href}
        onChange={(event) => onDraftChange({ ...draft, href: event.target.value })}
        onPressEnter={(event) => {
          event.preventDefault();
          onApply();
        }}
      />
      <Button size="small" type="primary" onClick={onApply}>
        应用
      </Button>
      <Button size="small" onClick={onTest}>
        测试
      </Button>
      <Button size="small" danger disabled={!inLink} onClick={onRemove}>
        移除
      </Button>
    </div>
  );
}
