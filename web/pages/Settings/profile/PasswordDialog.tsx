import { Form, Input, Modal } from 'antd';
import type { Rule } from 'antd/es/form';
import { PASSWORD_CHECKS, type PasswordForm } from '../model/passwordRules';

const ruleOf =
  (field: keyof PasswordForm, form: ReturnType<typeof Form.useForm<PasswordForm>>[0]): Rule =>
  () => ({
    validator: (_rule, value) => {
      const problem = PASSWORD_CHECKS[field](value, form.getFieldsValue(true) as Partial<PasswordForm>);
      return problem ? Promise.reject(new Error(problem)) : Promise.resolve();
    },
  });

export interface PasswordDialogProps {
  open: boolean;
  saving: boolean;
  onSubmit(values: PasswordForm): Promise<void>;
  onClose(): void;
}

/** The sign-in password change; it clears itself whenever it closes, after a failure too. */
export function PasswordDialog({ open, saving, onSubmit, onClose }: PasswordDialogProps) {
  const [form] = Form.useForm<PasswordForm>();
  const close = () => {
    form.resetFields();
    onClose();
  };
  const submit = async () => {
    let values: PasswordForm;
    try {
      values = await form.validateFields();
    } catch {
      return;
    }
    await onSubmit(values);
    close();
  };
  return (
    <Modal
      title="修改登录密码"
      open={open}
      okText="保存密码"
      cancelText="取消"
      confirmLoading={saving}
      destroyOnHidden
      // Refused fields show their messages; the change shows its own outcome.
      onOk={() => void submit()}
      onCancel={close}
    >
      <Form form={form} layout="vertical" requiredMark>
        <Form.Item label="原密码" name="oldPassword" required rules={[ruleOf('oldPassword', form)]}>
          <Input.Password autoComplete="current-password" placeholder="请输入原密码" />
        </Form.Item>
        <Form.Item label="新密码" name="newPassword" required rules={[ruleOf('newPassword', form)]}>
          <Input.Password autoComplete="new-password" placeholder="请输入新密码" />
        </Form.Item>
        <Form.Item
          label="确认新密码"
          name="confirmPassword"
          required
          dependencies={['newPassword']}
          rules={[ruleOf('confirmPassword', form)]}
        >
          <Input.Password autoComplete="new-password" placeholder="请再次输入新密码" />
        </Form.Item>
      </Form>
    </Modal>
  );
}
