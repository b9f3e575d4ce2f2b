import { ok, badRequest, notFound, type Reply } from '../envelope';
import type { Router } from '../router';
import { authed, bodyOf, optionalText, requireText, type Caller, type Fields } from './access';
import { welcomeRoutes } from './welcomeMessages';

const PROFILE_FIELDS = ['name', 'nickname', 'avatar', 'email', 'signature'] as const;
const MIN_PASSWORD = 8;

function saveProfile({ agent }: Caller, body: Fields): Reply {
  for (const key of Object.keys(body)) {
    if (!(PROFILE_FIELDS as readonly string[]).includes(key))
      return badRequest(`不支持的资料字段：${key}`, 'INVALID_FIELD');
  }
  const name = body.name === undefined ? agent.name : requireText(body, 'name', '姓名').trim();
  if (name.length > 20) return badRequest('姓名不能超过 20 个字', 'INVALID_FIELD');
  const email = optionalText(body, 'email');
  if (email && !/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(email)) return badRequest('邮箱格式不正确', 'INVALID_EMAIL');
  agent.name = name;
  if (body.avatar !== undefined) agent.avatar = optionalText(body, 'avatar');
  if (email) agent.email = email;
  agent.settings.profile = { ...agent.settings.profile, ...body, name };
  return ok({ ...agent.settings.profile, avatar: agent.avatar, email: agent.email }, '资料已保存');
}

function changePassword({ agent }: Caller, body: Fields): Reply {
  const oldPassword = requireText(body, 'oldPassword', '原密码');
  const newPassword = requireText(body, 'newPassword', '新密码');
  if (requireText(body, 'confirmPassword', '确认密码') !== newPassword)
    return badRequest('两次输入的新密码不一致', 'PASSWORD_MISMATCH');
  if (oldPassword !== agent.password) return badRequest('原密码不正确', 'WRONG_PASSWORD');
  if (newPassword.length < MIN_PASSWORD) return badRequest(`新密码至少 ${MIN_PASSWORD} 位`, 'WEAK_PASSWORD');
  agent.password = newPassword;
  return ok({ updated: true }, '密码已修改');
}

/** Notification preferences; the mobile-notify flag alone is the tray's switch. */
function saveNotify({ agent }: Caller, body: Fields): Reply {
  if (body.mobilePushWithDesktop !== undefined) {
    if (typeof body.mobilePushWithDesktop !== 'boolean')
      return badRequest('mobilePushWithDesktop必须是布尔值', 'INVALID_FIELD');
    agent.mobilePushWithDesktop = body.mobilePushWithDesktop;
  }
  for (const [key, value] of Object.entries(body)) {
    if (typeof value !== 'boolean' && typeof value !== 'string' && typeof value !== 'number') {
      return badRequest(`通知设置 ${key} 的值无效`, 'INVALID_FIELD');
    }
  }
  agent.settings.notify = { ...agent.settings.notify, ...body };
  return ok({ ...agent.settings.notify, mobilePushWithDesktop: agent.mobilePushWithDesktop }, '通知设置已保存');
}

function saveShortcuts({ agent }: Caller, body: Fields): Reply {
  if (!Array.isArray(body.items)) return badRequest('items必须是列表', 'INVALID_FIELD');
  agent.settings.shortcuts = { count: body.items.length, items: body.items };
  return ok(agent.settings.shortcuts, '快捷回复已保存');
}

const SECTIONS: Record<string, (caller: Caller, body: Fields) => Reply> = {
  profile: saveProfile,
  password: changePassword,
  notify: saveNotify,
  shortcuts: saveShortcuts,
};

export function settingsRoutes(router: Router): Router {
  welcomeRoutes(router);
  return router.add(
    'PATCH',
    '/api/ondaro/settings/:section',
    authed((context, caller) => {
      const save = SECTIONS[context.params.section ?? ''];
      return save ? save(caller, bodyOf(context)) : notFound('设置项');
    }),
  );
}
