import { LockOutlined, MobileOutlined, SafetyCertificateOutlined, UserOutlined } from '@ant-design/icons';
import { Button, Checkbox, Form, Input } from 'antd';
import type { useLoginFlow } from '../useLoginFlow';

type Flow = ReturnType<typeof useLoginFlow>;

function CodeButton({ flow }: { flow: Flow }) {
  const counting = flow.countdown > 0;
  return (
    <Button
      type="link"
      className="loginCodeButton"
      loading={flow.codeSending}
      disabled={counting}
      onClick={() => void flow.requestCode()}
    >
      {counting ? `${flow.countdown}s 后重发` : '获取验证码'}
    </Button>
  );
}

function SmsFields({ flow }: { flow: Flow }) {
  return (
    <>
      <Form.Item
        name="phone"
        label="手机号"
        rules={[
          { required: true, message: '请输入手机号' },
          { pattern: /^1[3-9]\d{9}$/, message: '请输入正确的 11 位手机号' },
        ]}
      >
        <Input
          size="large"
          prefix={<MobileOutlined />}
          placeholder="请输入手机号"
          maxLength={11}
          inputMode="tel"
          type="tel"
          autoComplete="tel"
        />
      </Form.Item>
      <Form.Item
        name="code"
        label="验证码"
        rules={[
          { required: true, message: '请输入短信验证码' },
          { pattern: /^\d{6}$/, message: '请输入 6 位数字验证码' },
        ]}
      >
        <Input
          size="large"
          prefix={<SafetyCertificateOutlined />}
          placeholder="请输入验证码"
          maxLength={6}
          inputMode="numeric"
          autoComplete="one-time-code"
          suffix={<CodeButton flow={flow} />}
        />
      </Form.Item>
      <div className="loginRow">
        <span className="loginHint">验证码 5 分钟内有效</span>
        <Button type="link" size="small" onClick={() => flow.switchMode('password')}>
          账号密码登录
        </Button>
      </div>
    </>
  );
}

function PasswordFields({ flow }: { flow: Flow }) {
  return (
    <>
      <Form.Item name="account" label="账号" rules={[{ required: true, message: '请输入账号' }]}>
        <Input size="large" prefix={<UserOutlined />} placeholder="账号 / 邮箱 / 手机号" autoComplete="username" />
      </Form.Item>
      <Form.Item name="password" label="密码" rules={[{ required: true, message: '请输入密码' }]}>
        <Input.Password
          size="large"
          prefix={<LockOutlined />}
          placeholder="请输入密码"
          autoComplete="current-password"
        />
      </Form.Item>
      <div className="loginRow">
        <Form.Item name="remember" valuePropName="checked" noStyle>
          <Checkbox>记住密码</Checkbox>
        </Form.Item>
        <Button type="link" size="small" onClick={() => flow.switchMode('sms')}>
          验证码登录
        </Button>
      </div>
    </>
  );
}

/** One form for both modes: values stay when the agent switches between them. */
export function LoginForm({ flow }: { flow: Flow }) {
  return (
    <Form
      form={flow.form}
      layout="vertical"
      requiredMark={false}
      initialValues={{ remember: false }}
      onValuesChange={flow.onValuesChange}
      onFinish={() => void flow.signIn()}
      className="loginForm"
    >
      {flow.mode === 'sms' ? <SmsFields flow={flow} /> : <PasswordFields flow={flow} />}
      <Button type="primary" htmlType="submit" size="large" block loading={flow.submitting} className="loginSubmit">
        登录
      </Button>
    </Form>
  );
}
