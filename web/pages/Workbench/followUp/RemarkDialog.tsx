import { Input, Modal } from 'antd';
import type { ConversationNote } from '../model/conversationTypes';
import { REMARK_LIMIT } from './remarks';

interface RemarkDialogProps {
  open: boolean;
  text: string;
  note?: ConversationNote;
  onTextChange(text: string): void;
  onSave(): void;
  onCancel(): void;
}

/** The dialog that writes a new remark or edits one; the counter counts UTF-16 code units. */
export function RemarkDialog({ open, text, note, onTextChange, onSave, onCancel }: RemarkDialogProps) {
  return (
    <Modal
      title={note ? '编辑会话备注' : '新增会话备注'}
      open={open}
      width={560}
      okText={note ? '保存修改' : '保存备注'}
      cancelText="取消"
      okButtonProps={{ disabled: !text.trim() }}
      onOk={onSave}
      onCancel={onCancel}
      destroyOnClose
    >
      <Input.TextArea
        aria-label="会话备注"
        rows={5}
        maxLength={REMARK_LIMIT}
        placeholder="记录客户关注点、处理进度或后续动作..."
        value={text}
        onChange={(event) => onTextChange(event.target.value)}
      />
      <div style={{ textAlign: 'right', color: '#98a2b3', marginTop: 4 }} data-testid="remark-count">
        {`${text.length} / ${REMARK_LIMIT}`}
      </div>
    </Modal>
  );
}
