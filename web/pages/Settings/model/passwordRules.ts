export const MIN_PASSWORD_LENGTH = 8;

export interface PasswordForm {
  oldPassword: string;
  newPassword: string;
  confirmPassword: string;
}

/** The first rule a field's value breaks, as the text shown under it; undefined when it passes. */
export type PasswordCheck = (value: unknown, form: Partial<PasswordForm>) => string | undefined;

const isEmpty = (value: unknown) => value === undefined || value === null || value === '';

export const PASSWORD_CHECKS: Readonly<Record<keyof PasswordForm, PasswordCheck>> = {
  oldPassword: (value) => (isEmpty(value) ? '请输入原密码' : undefined),
  newPassword: (value) => {
    if (isEmpty(value)) return '请输入新密码';
    return String(value).length < MIN_PASSWORD_LENGTH ? `密码至少 ${MIN_PASSWORD_LENGTH} 位` : undefined;
  },
  // An empty confirmation is the required rule's to report, not a mismatch.
  confirmPassword: (value, form) => {
    if (isEmpty(value)) return '请再次输入新密码';
    return value !== form.newPassword ? '两次输入的新密码不一致' : undefined;
  },
};
