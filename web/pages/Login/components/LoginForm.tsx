import { useState, type FormEvent, type InputHTMLAttributes, type ReactNode } from 'react';
import { MODE_FIELDS, type TextField } from '../model/loginFields';
import { fieldInputId } from '../useLoginForm';
import type { useLoginFlow } from '../useLoginFlow';
import { EyeGlyph, LockGlyph, PhoneGlyph, ShieldGlyph, Spinner, UserGlyph } from './icons';

type Flow = ReturnType<typeof useLoginFlow>;

interface FieldProps {
  flow: Flow;
  field: TextField;
  label: string;
  icon: ReactNode;
  end?: ReactNode;
  input: InputHTMLAttributes<HTMLInputElement>;
}

/** A labelled input with its icon, an optional control at its end and its message below. */
function Field({ flow, field, label, icon, end, input }: FieldProps) {
  const id = fieldInputId(field);
  const error = flow.form.errors[field];
  return (
    <div className={error ? 'loginField loginFieldInvalid' : 'loginField'}>
      <label className="loginFieldLabel" htmlFor={id}>
        {label}
      </label>
      <div className="loginInput">
        <span className="loginInputIcon">{icon}</span>
        <input
          {...input}
          id={id}
          name={field}
          value={flow.form.values[field]}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? `${id}-error` : undefined}
          onChange={(event) => flow.form.changeText(field, event.target.value)}
        />
        {end}
      </div>
      {error ? (
        <div className="loginFieldError" id={`${id}-error`} role="alert">
          {error}
        </div>
      ) : null}
    </div>
  );
}

function CodeButton({ flow }: { flow: Flow }) {
  const counting = flow.countdown > 0;
  return (
    <button
      type="button"
      className="loginLink loginCodeButton"
      disabled={counting || flow.codeSending}
      aria-busy={flow.codeSending || undefined}
      // The request shows its own failure.
      onClick={() => void flow.requestCode()}
    >
      {flow.codeSending ? <Spinner /> : null}
      {counting ? `${flow.countdown}s 后重发` : '获取验证码'}
    </button>
  );
}

function SmsFields({ flow }: { flow: Flow }) {
  return (
    <>
      <Field
        flow={flow}
        field="phone"
        label="手机号"
        icon={<PhoneGlyph />}
        input={{ placeholder: '请输入手机号', maxLength: 11, inputMode: 'tel', type: 'tel', autoComplete: 'tel' }}
      />
      <Field
        flow={flow}
        field="code"
        label="验证码"
        icon={<ShieldGlyph />}
        end={<CodeButton flow={flow} />}
        input={{ placeholder: '请输入验证码', maxLength: 6, inputMode: 'numeric', autoComplete: 'one-time-code' }}
      />
      <div className="loginRow">
        <span className="loginHint">验证码 5 分钟内有效</span>
        <button type="button" className="loginLink" onClick={() => flow.switchMode('password')}>
          账号密码登录
        </button>
      </div>
    </>
  );
}

function PasswordFields({ flow }: { flow: Flow }) {
  const [visible, setVisible] = useState(false);
  const toggle = (
    <button
      type="button"
      className="loginInputToggle"
      aria-label={visible ? '隐藏密码' : '显示密码'}
      aria-pressed={visible}
      onClick={() => setVisible((shown) => !shown)}
    >
      <EyeGlyph crossed={!visible} />
    </button>
  );
  return (
    <>
      <Field
        flow={flow}
        field="account"
        label="账号"
        icon={<UserGlyph />}
        input={{ placeholder: '账号 / 邮箱 / 手机号', autoComplete: 'username' }}
      />
      <Field
        flow={flow}
        field="password"
        label="密码"
        icon={<LockGlyph />}
        end={toggle}
        input={{ placeholder: '请输入密码', type: visible ? 'text' : 'password', autoComplete: 'current-password' }}
      />
      <div className="loginRow">
        <label className="loginCheck">
          <input
            type="checkbox"
            name="remember"
            checked={flow.form.values.remember}
            onChange={(event) => flow.form.changeRemember(event.target.checked)}
          />
          <span>记住密码</span>
        </label>
        <button type="button" className="loginLink" onClick={() => flow.switchMode('sms')}>
          验证码登录
        </button>
      </div>
    </>
  );
}

/** One form for both modes: values stay when the agent switches between them. */
export function LoginForm({ flow }: { flow: Flow }) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const invalid = flow.form.validate(MODE_FIELDS[flow.mode]);
    if (invalid) {
      document.getElementById(fieldInputId(invalid))?.focus();
      return;
    }
    // The sign-in shows its own failure.
    void flow.signIn();
  };
  return (
    <form className="loginForm" noValidate onSubmit={submit}>
      {flow.mode === 'sms' ? <SmsFields flow={flow} /> : <PasswordFields flow={flow} />}
      <button type="submit" className="loginSubmit" disabled={flow.submitting} aria-busy={flow.submitting || undefined}>
        {flow.submitting ? <Spinner /> : null}
        登录
      </button>
    </form>
  );
}
