import { Form, Input, InputNumber, Modal, Select, Switch } from 'antd';
import { useEffect, useState, type ReactNode } from 'react';
import { ApiClient, type AssistResource, type AssistResourceCategory } from '../api/client';
import { resolveAssetUrl } from '../api/assetUrl';
import { isBlankRichText } from '../text/richText';
import { RichTextEditor } from '../widgets/richTextEditor/RichTextEditor';
import { nextCategorySortOrder } from './library';
import type { CategoryValues, ResourceValues } from './libraryTypes';

export type EditorState<T> = { mode: 'create' } | { mode: 'edit'; record: T } | null;

const ORDER_RULE = { type: 'integer' as const, min: 0, max: 999999, message: '请输入 0 到 999999 的整数' };

interface EditorProps<T, V> {
  state: EditorState<T>;
  categories: AssistResourceCategory[];
  onSave: (editing: T | undefined, values: V) => Promise<boolean>;
  onClose: () => void;
}

interface RecordEditorProps<T, V> extends Omit<EditorProps<T, V>, 'categories'> {
  titles: { create: string; edit: string };
  width?: number;
  /** The form's values when the editor opens: the edited record's, else those of a new one. */
  initialValues: (editing: T | undefined) => V;
  children: ReactNode;
}

/** The modal form both editors share: filled on open, reset on close, closed once saved. */
function RecordEditor<T, V extends object>({
  state,
  titles,
  width,
  initialValues,
  onSave,
  onClose,
  children,
}: RecordEditorProps<T, V>) {
  const [form] = Form.useForm<V>();
  const [saving, setSaving] = useState(false);
  const editing = state?.mode === 'edit' ? state.record : undefined;
  useEffect(() => {
    if (state) form.setFieldsValue(initialValues(editing) as Parameters<typeof form.setFieldsValue>[0]);
    // The values are taken when the editor opens, not while the agent edits them.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [state, editing, form]);
  const close = () => {
    form.resetFields();
    onClose();
  };
  // Never rejects: refused fields show their messages beside them, a failed save its toast.
  const save = async () => {
    const values = await form.validateFields().catch(() => undefined);
    if (!values) return;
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
      width={width}
      title={editing ? titles.edit : titles.create}
      okText="保存"
      cancelText="取消"
      confirmLoading={saving}
      // The save shows its own outcome.
      onOk={() => void save()}
      onCancel={close}
      forceRender
    >
      <Form form={form} layout="vertical">
        {children}
      </Form>
    </Modal>
  );
}

const sortOrderItem = (label: string) => (
  <Form.Item name="sortOrder" label={label} extra="数值越大越靠前" rules={[ORDER_RULE]}>
    <InputNumber min={0} max={999999} precision={0} style={{ width: '100%' }} />
  </Form.Item>
);

const enabledItem = (label: string) => (
  <Form.Item name="enabled" label={label} valuePropName="checked">
    <Switch />
  </Form.Item>
);

export function CategoryEditor({ categories, ...props }: EditorProps<AssistResourceCategory, CategoryValues>) {
  return (
    <RecordEditor
      {...props}
      titles={{ create: '新增分类', edit: '编辑分类' }}
      initialValues={(editing) =>
        editing
          ? { name: editing.name, sortOrder: editing.sortOrder, enabled: editing.enabled }
          : { name: '', sortOrder: nextCategorySortOrder(categories), enabled: true }
      }
    >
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
      {sortOrderItem('分类排序')}
      {enabledItem('启用分类')}
    </RecordEditor>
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

export function ResourceEditor({ categories, ...props }: EditorProps<AssistResource, ResourceValues>) {
  const firstCategory = categories.find((category) => category.enabled) ?? categories[0];
  return (
    <RecordEditor
      {...props}
      width={620}
      titles={{ create: '新增资源', edit: '编辑资源' }}
      initialValues={(editing) =>
        editing
          ? {
              categoryId: editing.categoryId || undefined,
              title: editing.title,
              contentHtml: editing.contentHtml,
              sortOrder: editing.sortOrder,
              enabled: editing.enabled,
            }
          : { categoryId: firstCategory?.id, title: '', contentHtml: '', sortOrder: 0, enabled: true }
      }
    >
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
        <RichTextEditor minHeight={180} placeholder="输入富文本内容，可上传并插入图片" onImageUpload={uploadImage} />
      </Form.Item>
      {sortOrderItem('资源排序')}
      {enabledItem('启用资源')}
    </RecordEditor>
  );
}
