import { Form, Input, Modal } from 'antd';
import { useEffect, useRef, useState } from 'react';
import type { InputRef } from 'antd';
import { DrawnWhileOpen } from '../../../core/widgets/DrawnWhileOpen';
import type { ConversationItem } from '../model/conversationTypes';

interface RenameVisitorModalProps {
  target: ConversationItem | undefined;
  /** Never rejects: it shows its own failure. */
  onSave(name: string, target: ConversationItem): Promise<boolean>;
  onCancel(): void;
}

/** "修改用户名称": one field, prefilled with the visitor's name; closes only on a saved name. */
export function RenameVisitorModal(props: RenameVisitorModalProps) {
  return (
    <DrawnWhileOpen open={props.target !== undefined}>
      <RenameVisitorDialog {...props} />
    </DrawnWhileOpen>
  );
}

function RenameVisitorDialog({ target, onSave, onCancel }: RenameVisitorModalProps) {
  const [name, setName] = useState('');
  const [saving, setSaving] = useState(false);
  const input = useRef<InputRef>(null);
  const current = useRef(target);
  current.current = target;
  useEffect(() => {
    setName(target?.visitor ?? '');
    setSaving(false);
  }, [target?.id, target]);

  const save = async () => {
    const trimmed = name.trim();
    if (!target || !trimmed || saving) return;
    setSaving(true);
    const saved = await onSave(trimmed, target);
    if (current.current !== target) return;
    setSaving(false);
    if (saved) onCancel();
  };

  return (
    <Modal
      title="修改用户名称"
      open={target !== undefined}
      width={360}
      centered
      okText="保存"
      cancelText="取消"
      okButtonProps={{ disabled: !name.trim(), loading: saving }}
      cancelButtonProps={{ disabled: saving }}
      closable={!saving}
      maskClosable={!saving}
      keyboard={!saving}
      destroyOnClose
      afterOpenChange={(open) => open && input.current?.focus()}
      // The save shows its own failure; both handlers drop it.
      onOk={() => void save()}
      onCancel={onCancel}
    >
      <Form layout="vertical">
        <Form.Item label="用户名称">
          <Input
            ref={input}
            value={name}
            maxLength={100}
            placeholder="请输入用户名称"
            disabled={saving}
            onChange={(event) => setName(event.target.value)}
            // The save shows its own failure.
            onPressEnter={() => void save()}
          />
        </Form.Item>
      </Form>
    </Modal>
  );
}
