import { Modal, Select } from 'antd';
import type { TicketItem } from '../../../core/records/ticketRecords';
import type { AssigneeCandidate } from '../model/ticketRules';

interface AssignTicketModalProps {
  target?: TicketItem;
  choice: string;
  agentId: string;
  candidates: AssigneeCandidate[];
  onChoose(agentId: string): void;
  onConfirm(): void;
  onCancel(): void;
}

export function AssignTicketModal({ target, choice, agentId, candidates, ...actions }: AssignTicketModalProps) {
  return (
    <Modal
      open={Boolean(target)}
      title={target?.title ? `分配工单 · ${target.title}` : '分配工单'}
      okText="确认分配"
      cancelText="取消"
      okButtonProps={{ disabled: !choice || choice === agentId }}
      onOk={actions.onConfirm}
      onCancel={actions.onCancel}
      destroyOnClose
    >
      <Select
        aria-label="分配给"
        style={{ width: '100%' }}
        placeholder="选择其他在线客服"
        value={choice || undefined}
        options={candidates}
        onChange={(value: string) => actions.onChoose(value)}
      />
    </Modal>
  );
}
