import { ok, badRequest, notFound, type Reply } from '../envelope';
import type { Router } from '../router';
import { authed, bodyOf, oneOf, optionalText, requireText, type Caller, type Fields } from './access';
import { welcomeRoutes } from './welcomeMessages';

/** What the profile tab sends: account and role are shown read only and never changed here. */
const PROFILE_FIELDS = ['avatarUrl', 'account', 'name', 'role', 'lang', 'nickname', 'avatar', 'email', 'signature'];
const LANGUAGES = ['zh-CN', 'en-US'] as const;
const MIN_PASSWORD = 8;
const MAX_AVATAR_URL = 2048;
const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

/**
 * An avatar address as stored: a path of this server, or an http(s) address elsewhere. The
 * form sends addresses resolved against this server; they are kept as paths so a new port
 * does not break them.
 */
function avatarAddress(value: string): string {
  if (!value) return '';
  if (value.length > MAX_AVATAR_URL) throw badRequest('头像地址过长', 'INVALID_FIELD');
  if (value.startsWith('/') && !value.startsWith('//')) return value;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    throw badRequest('头像地址无效', 'INVALID_FIELD');
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') throw badRequest('头像地址无效', 'INVALID_FIELD');
  return LOOPBACK_HOSTS.has(url.hostname) ? `${url.pathname}${url.search}` : url.href;
}

function saveProfile({ agent }: Caller, body: Fields): Reply {
  for (const key of Object.keys(body)) {
    if (!PROFILE_FIELDS.includes(key)) return badRequest(`不支持的资料字段：${key}`, 'INVALID_FIELD');
  }
  const name = body.name === undefined ? agent.name : requireText(body, 'name', '姓名').trim();
  if (name.length > 20) return badRequest('姓名不能超过 20 个字', 'INVALID_FIELD');
  const email = optionalText(body, 'email');
  if (email && !/^[^@\s]+@[^@\s]+\.[^@\s]+$/.test(email)) return badRequest('邮箱格式不正确', 'INVALID_EMAIL');
  const lang = oneOf(body, 'lang', LANGUAGES, (agent.settings.profile?.lang as 'zh-CN' | undefined) ?? 'zh-CN');
  const avatarField = body.avatarUrl !== undefined ? 'avatarUrl' : body.avatar !== undefined ? 'avatar' : '';
  const avatar = avatarField ? avatarAddress(optionalText(body, avatarField).trim()) : agent.avatar;
  agent.name = name;
  agent.avatar = avatar;
  if (email) agent.email = email;
  const { account: _account, role: _role, avatarUrl: _avatarUrl, ...kept } = body;
  agent.settings.profile = { ...agent.settings.profile, ...kept, name, lang };
  return ok(
    {
      ...agent.settings.profile,
      avatar,
      avatarUrl: avatar,
      email: agent.email,
      agent: { id: agent.id, name, avatarUrl: avatar, avatar, role: agent.role, roleName: agent.roleName },
    },
    '资料已保存',
  );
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
