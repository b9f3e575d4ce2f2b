import { Input, Modal, Select } from 'antd';
import type { ReactNode } from 'react';
import { canSubmitTicket } from './ticketDraft';
import type { AssigneeOption } from './ticketAssignees';
import { RichTextEditor } from '../richTextEditor/RichTextEditor';

export interface CreateTicketModalProps {
  open: boolean;
  title: ReactNode;
  okText?: string;
  disabled?: boolean;
  ticketTitle: string;
  /** HTML. */
  content: string;
  priority?: string;
  priorityOptions?: { label: string; value: string }[];
  assigneeId?: string;
  assigneeOptions?: AssigneeOption[];
  titlePlaceholder?: string;
  contentPlaceholder?: string;
  assigneePlaceholder?: string;
  onTitleChange(title: string): void;
  onContentChange(html: string): void;
  onPriorityChange?(priority: string): void;
  onAssigneeChange?(assigneeId: string | undefined): void;
  onOk(): void;
  onCancel(): void;
}

const TITLE_LIMIT = 80;

/** The dialog that writes a new ticket: title, priority, assignee and content. */
export function CreateTicketModal({
  okText = '创建',
  titlePlaceholder = '请输入工单标题',
  contentPlaceholder = '填写工单内容，支持富文本',
  assigneePlaceholder = '选择负责人；不选择默认分配给自己',
  ...props
}: CreateTicketModalProps) {
  const ready = canSubmitTicket({ title: props.ticketTitle, content: props.content });
  return (
    <Modal
      title={props.title}
      open={props.open}
      okText={okText}
      cancelText="取消"
      okButtonProps={{ disabled: props.disabled || !ready }}
      onOk={props.onOk}
      onCancel={props.onCancel}
      destroyOnClose
    >
      <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
        <Input
          aria-label="工单标题"
          value={props.ticketTitle}
          maxLength={TITLE_LIMIT}
          showCount
          placeholder={titlePlaceholder}
          onChange={(event) => props.onTitleChange(event.target.value)}
        />
        {props.priority && props.priorityOptions && props.onPriorityChange && (
          <Select
            aria-label="优先级"
            value={props.priority}
            options={props.priorityOptions}
            onChange={props.onPriorityChange}
          />
        )}
        {props.assigneeOptions && props.onAssigneeChange && (
          <Select<string, AssigneeOption>
            aria-label="负责人"
            allowClear
            showSearch
            value={props.assigneeId}
            options={props.assigneeOptions}
            optionLabelProp="plainLabel"
            placeholder={assigneePlaceholder}
            filterOption={(input, option) =>
              (option?.searchText ?? '').toLowerCase().includes(input.trim().toLowerCase())
            }
            onChange={(value) => props.onAssigneeChange?.(value || undefined)}
          />
        )}
        <RichTextEditor
          ariaLabel="工单内容"
          value={props.content}
          placeholder={contentPlaceholder}
          onChange={props.onContentChange}
        />
      </div>
    </Modal>
  );
}
