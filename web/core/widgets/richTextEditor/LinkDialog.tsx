import { App, Button, Input, Modal } from 'antd';
import { useEffect, useState } from 'react';
import { normalizeExternalUrl } from '../../text/links';
import { openExternal } from '../../text/openExternal';
import { EXAMPLE_URL } from './richTextEditing';

export interface LinkDraft {
  text: string;
  href: string;
  editing: boolean;
}

export function LinkDialog({
  open,
  initial,
  onSubmit,
  onRemove,
  onCancel,
}: {
  open: boolean;
  initial: LinkDraft;
  onSubmit(draft: LinkDraft): boolean;
  onRemove(): void;
  onCancel(): void;
}) {
  const { message } = App.useApp();
  const [text, setText] = useState(initial.text);
  const [href, setHref] = useState(initial.href);
  useEffect(() => {
    if (!open) return;
    setText(initial.text);
    setHref(initial.href);
  }, [open, initial.text, initial.href]);

  const submit = () => onSubmit({ text, href, editing: initial.editing });
  const testOpen = () => {
    const address = normalizeExternalUrl(href);
    if (!address) return void message.error('请输入有效的网址后再测试');
    openExternal(address).catch((error: unknown) => {
      void message.error((error instanceof Error && error.message) || '链接打开失败');
    });
  };

  return (
    <Modal
      title={initial.editing ? '编辑链接' : '插入链接'}
      open={open}
      width={440}
      destroyOnClose
      onCancel={onCancel}
      footer={
        <div style={{ display: 'flex', justifyContent: 'space-between' }}>
          <span>
            {initial.editing ? (
              <Button danger onClick={onRemove}>
                移除链接
              </Button>
            ) : null}
          </span>
          <span style={{ display: 'flex', gap: 8 }}>
            <Button onClick={testOpen}>测试打开</Button>
            <Button type="primary" onClick={submit}>
              {initial.editing ? '保存' : '插入'}
            </Button>
          </span>
        </div>
      }
    >
      <div style={{ display: 'grid', gap: 8 }}>
        <label>
          显示文字
          <Input value={text} placeholder="例如：查看活动详情" onChange={(event) => setText(event.target.value)} />
        </label>
        <label>
          链接地址
          <Input
            autoFocus
            value={href}
            placeholder={EXAMPLE_URL}
            onChange={(event) => setHref(event.target.value)}
            onPressEnter={submit}
          />
        </label>
      </div>
    </Modal>
  );
}
