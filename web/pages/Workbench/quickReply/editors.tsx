import { Form, Input, InputNumber, Modal, Select, Switch } from 'antd';
import { useEffect, useState } from 'react';
import { ApiClient, type AssistResource, type AssistResourceCategory } from '../../../core/api/client';
import { resolveAssetUrl } from '../../../core/api/assetUrl';
import { isBlankRichText } from '../../../core/text/richText';
import { nextCategorySortOrder } from './library';
import { ResourceContentEditor } from './ResourceContent';
import type { CategoryValues, ResourceValues } from './useQuickReplyLibrary';

export type EditorState<T> = { mode: 'create' } | { mode: 'edit'; record: T } | null;

const ORDER_RULE = { type: 'integer' as const, min: 0, max: 999999, message: '请输入 0 到 999999 的整数' };

interface EditorProps<T, V> {
  state: EditorState<T>;
  categories: AssistResourceCategory[];
  onSave: (editing: T | undefined, values: V) => Promise<boolean>;
  onClose: () => void;
}

export function CategoryEditor({
  state,
  categories,
  onSave,
  onClose,
}: EditorProps<AssistResourceCategory, CategoryValues>) {
  const [form] = Form.useForm<CategoryValues>();
  const [saving, setSaving] = useState(false);
  const editing = state?.mode === 'edit' ? state.record : undefined;
  useEffect(() => {
    if (!state) return;
    form.setFieldsValue(
      editing
        ? { name: editing.name, sortOrder: editing.sortOrder, enabled: editing.enabled }
        : { name: '', sortOrder: nextCategorySortOrder(categories), enabled: true },
    );
  }, [state, editing, categories, form]);
  const close = () => {
    form.resetFields();
    onClose();
  };
  const save = async () => {
    const values = await form.validateFields();
    setSaving(true);
    try {
      if (await onSave(editing, values)) close();
    } finally {
      setSaving(false);
    }
  };
  return (
    <Modal
      open={state !== null}
      title={editing ? '编辑分类' : '新增分类'}
      okText="保存"
      cancelText="取消"
      confirmLoading={saving}
      onOk={() => void save()}
      onCancel={close}
      forceRender
    >
      <Form form={form} layout="vertical">
        <Form.Item
          name="name"
          label="分类名称"
          rules={[
            { required: true, whitespace: true, message: '请输入分类名称' },
            { max: 50, message: '分类名称不能超过 50 个字' },
          ]}
        >
          <Input placeholder="例如：售前咨询" />
        </Form.Item>
        <Form.Item name="sortOrder" label="分类排序" extra="数值越大越靠前" rules={[ORDER_RULE]}>
          <InputNumber min={0} max={999999} precision={0} style={{ width: '100%' }} />
        </Form.Item>
        <Form.Item name="enabled" label="启用分类" valuePropName="checked">
          <Switch />
        </Form.Item>
      </Form>
    </Modal>
  );
}

/** The uploaded image's address: its url, else its file address resolved, else that address as given. */
async function uploadImage(file: File): Promise<string> {
  const data = (await ApiClient.uploadAssistResourceImage(file)).data as Record<string, unknown> | undefined;
  const fileUrl = typeof data?.fileUrl === 'string' ? data.fileUrl : '';
  const url = (typeof data?.url === 'string' && data.url) || resolveAssetUrl(fileUrl) || fileUrl;
  if (!url) throw new Error('图片上传成功但未返回访问地址');
  return url;
}

export function ResourceEditor({ state, categories, onSave, onClose }: EditorProps<AssistResource, ResourceValues>) {
  const [form] = Form.useForm<ResourceValues>();
  const [saving, setSaving] = useState(false);
  const editing = state?.mode === 'edit' ? state.record : undefined;
  useEffect(() => {
    if (!state) return;
    const firstCategory = categories.find((category) => category.enabled) ?? categories[0];
    form.setFieldsValue(
      editing
        ? {
            categoryId: editing.categoryId || undefined,
            title: editing.title,
            contentHtml: editing.contentHtml,
            sortOrder: editing.sortOrder,
            enabled: editing.enabled,
          }
        : { categoryId: firstCategory?.id, title: '', contentHtml: '', sortOrder: 0, enabled: true },
    );
  }, [state, editing, categories, form]);
  const close = () => {
    form.resetFields();
    onClose();
  };
  const save = async () => {
    const values = await form.validateFields();
    setSaving(true);
    try {
      if (await onSave(editing, values)) close();
    } finally {
      setSaving(false);
    }
  };
  return (
    <Modal
      open={state !== null}
      width={620}
      title={editing ? '编辑资源' : '新增资源'}
      okText="保存"
      cancelText="取消"
      confirmLoading={saving}
      onOk={() => void save()}
      onCancel={close}
      forceRender
    >
      <Form form={form} layout="vertical">
        <Form.Item name="categoryId" label="所属分类">
          <Select
            allowClear
            placeholder="未选择时保存到未分类"
            options={categories.map((category) => ({ value: category.id, label: category.name }))}
          />
        </Form.Item>
        <Form.Item
          name="title"
          label="资源标题"
          rules={[
            { required: true, whitespace: true, message: '请输入资源标题' },
            { max: 100, message: '标题不能超过 100 个字' },
          ]}
        >
          <Input placeholder="例如：售前欢迎语" />
        </Form.Item>
        <Form.Item
          name="contentHtml"
          label="资源内容"
          rules={[
            {
              validator: (_rule, value: string | undefined) =>
                isBlankRichText(value) ? Promise.reject(new Error('请输入内容或插入图片')) : Promise.resolve(),
            },
          ]}
        >
          <ResourceContentEditor
            minHeight={180}
            placeholder="输入富文本内容，可上传并插入图片"
            onImageUpload={uploadImage}
          />
        </Form.Item>
        <Form.Item name="sortOrder" label="资源排序" extra="数值越大越靠前" rules={[ORDER_RULE]}>
          <InputNumber min={0} max={999999} precision={0} style={{ width: '100%' }} />
        </Form.Item>
        <Form.Item name="enabled" label="启用资源" valuePropName="checked">
          <Switch />
        </Form.Item>
      </Form>
    </Modal>
  );
}
