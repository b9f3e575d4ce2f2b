/** The sign-in form's values: one set for both modes, so a switch of mode keeps what was typed. */
export interface LoginFields {
  phone: string;
  code: string;
  account: string;
  password: string;
  remember: boolean;
}

export type LoginMode = 'sms' | 'password';
export type TextField = Exclude<keyof LoginFields, 'remember'>;

export const EMPTY_LOGIN_FIELDS: Readonly<LoginFields> = {
  phone: '',
  code: '',
  account: '',
  password: '',
  remember: false,
};

/** The fields each mode shows and checks, in the order they stand on the card. */
export const MODE_FIELDS: Readonly<Record<LoginMode, readonly TextField[]>> = {
  sms: ['phone', 'code'],
  password: ['account', 'password'],
};

interface FieldRule {
  required: string;
  pattern?: { test: RegExp; message: string };
}

const RULES: Readonly<Record<TextField, FieldRule>> = {
  phone: { required: '请输入手机号', pattern: { test: /^1[3-9]\d{9}$/, message: '请输入正确的 11 位手机号' } },
  code: { required: '请输入短信验证码', pattern: { test: /^\d{6}$/, message: '请输入 6 位数字验证码' } },
  account: { required: '请输入账号' },
  password: { required: '请输入密码' },
};

/** The message a field shows for its value, or '' when the value will do. */
export function fieldError(field: TextField, value: string): string {
  const rule = RULES[field];
  if (value === '') return rule.required;
  if (rule.pattern && !rule.pattern.test.test(value)) return rule.pattern.message;
  return '';
}
