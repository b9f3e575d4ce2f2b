// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { fieldError, type TextField } from './loginFields';

describe('fieldError', () => {
  it.each<[TextField, string, string]>([
    ['phone', '', '请输入手机号'],
    ['phone', '12345', '请输入正确的 11 位手机号'],
    ['phone', '12800000000', '请输入正确的 11 位手机号'],
    ['phone', ' 13800000000', '请输入正确的 11 位手机号'],
    ['phone', '13800000000', ''],
    ['code', '', '请输入短信验证码'],
    ['code', '12a456', '请输入 6 位数字验证码'],
    ['code', '1234567', '请输入 6 位数字验证码'],
    ['code', '012345', ''],
    ['account', '', '请输入账号'],
    ['account', ' ', ''],
    ['password', '', '请输入密码'],
    ['password', ' secret ', ''],
  ])('%s %j gives %j', (field, value, message) => {
    expect(fieldError(field, value)).toBe(message);
  });
});
