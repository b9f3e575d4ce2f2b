// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { PASSWORD_CHECKS, type PasswordForm } from './passwordRules';

describe('password rules', () => {
  it.each<[keyof PasswordForm, unknown, Partial<PasswordForm>, string | undefined]>([
    ['oldPassword', '', {}, '请输入原密码'],
    ['oldPassword', undefined, {}, '请输入原密码'],
    ['oldPassword', 'x', {}, undefined],
    ['newPassword', '', {}, '请输入新密码'],
    ['newPassword', '1234567', {}, '密码至少 8 位'],
    ['newPassword', '12345678', {}, undefined],
    // An empty confirmation is reported as missing, never as a mismatch.
    ['confirmPassword', '', { newPassword: 'abcdefgh' }, '请再次输入新密码'],
    ['confirmPassword', 'abcdefgX', { newPassword: 'abcdefgh' }, '两次输入的新密码不一致'],
    ['confirmPassword', 'abcdefgh', { newPassword: 'abcdefgh' }, undefined],
  ])('%s %j with %j reads %j', (field, value, form, problem) => {
    expect(PASSWORD_CHECKS[field](value, form)).toBe(problem);
  });

  it('judges the confirmation against the new password as it is now', () => {
    const form: Partial<PasswordForm> = { newPassword: 'abcdefgh' };
    expect(PASSWORD_CHECKS.confirmPassword('abcdefgh', form)).toBeUndefined();
    form.newPassword = 'abcdefgh2';
    expect(PASSWORD_CHECKS.confirmPassword('abcdefgh', form)).toBe('两次输入的新密码不一致');
  });
});
