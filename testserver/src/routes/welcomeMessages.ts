import type { WelcomeMessage, WidgetStyle } from '../data/types';
import { badRequest, ok, type Reply } from '../envelope';
import type { Router } from '../router';
import { sendFrame } from '../commands/broadcast';
import {
  authed,
  bodyOf,
  found,
  newId,
  queryOf,
  refuse,
  requireBoolean,
  requireText,
  stamp,
  type Caller,
  type Fields,
} from './access';

const MAX_MESSAGES = 4;
const MAX_DELAY_SECONDS = 600;
const W = '/api/ondaro/settings/welcome-messages';

function styleOf(caller: Caller, fields: Fields): WidgetStyle {
  const styleId = requireText(fields, 'styleId', '样式');
  return found(
    caller.state.data.widgetStyles.find((style) => style.id === styleId),
    '样式',
  );
}

function own(caller: Caller, style: WidgetStyle) {
  return caller.state.data.agentWelcomes.find(
    (entry) => entry.agentId === caller.agent.id && entry.styleId === style.id,
  );
}

/**
 * A style's settings for the caller: its own messages are kept (and answered) while the
 * merchant's are in force, so switching back finds them again.
 */
function settingsOf(caller: Caller, style: WidgetStyle, message?: string): Reply {
  const entry = own(caller, style);
  return ok(
    { styleId: style.id, messages: entry?.messages ?? [], usingMerchantDefault: entry?.usingMerchantDefault ?? true },
    message,
  );
}

/** The first message goes at once; each further one 1 to 600 seconds after the one before. */
function checkedDelay(value: unknown, index: number): number {
  const delay = value ?? 0;
  const least = index === 0 ? 0 : 1;
  const most = index === 0 ? 0 : MAX_DELAY_SECONDS;
  if (typeof delay !== 'number' || !Number.isInteger(delay) || delay < least || delay > most) {
    throw badRequest(`第 ${index + 1} 条欢迎语的延迟无效`, 'INVALID_FIELD');
  }
  return delay;
}

function checkedMessages(value: unknown): WelcomeMessage[] {
  if (!Array.isArray(value)) throw badRequest('messages必须是列表', 'INVALID_FIELD');
  if (value.length > MAX_MESSAGES) throw badRequest(`欢迎语最多 ${MAX_MESSAGES} 条`, 'TOO_MANY_MESSAGES');
  return value.map((item: unknown, index) => {
    const message = (item !== null && typeof item === 'object' ? item : {}) as Fields;
    if (message.messageType !== undefined && message.messageType !== 'message')
      throw badRequest(`第 ${index + 1} 条欢迎语的类型无效`, 'INVALID_FIELD');
    if (typeof message.content !== 'string' || !message.content.trim())
      throw badRequest(`第 ${index + 1} 条欢迎语内容为空`, 'MISSING_FIELD');
    return {
      id: typeof message.id === 'string' && message.id ? message.id : '',
      messageType: 'message',
      content: message.content,
      delaySeconds: checkedDelay(message.delaySeconds, index),
    };
  });
}

/** An empty list leaves the merchant's messages in force. */
function save(caller: Caller, body: Fields): Reply {
  const style = styleOf(caller, body);
  const messages = checkedMessages(body.messages).map((message) => ({
    ...message,
    id: message.id || newId(caller.state, 'w'),
  }));
  const usingMerchantDefault = messages.length === 0;
  const entry = own(caller, style);
  if (entry) Object.assign(entry, { messages, usingMerchantDefault });
  else
    caller.state.data.agentWelcomes.push({
      agentId: caller.agent.id,
      styleId: style.id,
      messages,
      usingMerchantDefault,
    });
  return settingsOf(caller, style, '欢迎语已保存');
}

/** Personal messages can be put in force only once there are some. */
function setMode(caller: Caller, body: Fields): Reply {
  const style = styleOf(caller, body);
  const useMerchantDefault = requireBoolean(body, 'useMerchantDefault');
  const entry = own(caller, style);
  if (!useMerchantDefault && !entry?.messages.length) return badRequest('尚未设置个人欢迎语', 'NO_PERSONAL_MESSAGES');
  if (entry) entry.usingMerchantDefault = useMerchantDefault;
  return settingsOf(caller, style, '欢迎语模式已切换');
}

/** The merchant-wide visitor identity switch: on only when every style has it on; owners only. */
function identitySwitch(caller: Caller): Reply {
  if (!caller.agent.isOwner) refuse('只有商户管理员可以修改访客设置');
  const styles = caller.state.data.widgetStyles;
  return ok({
    randomVisitorIdentityEnabled: styles.length > 0 && styles.every((style) => style.randomVisitorIdentityEnabled),
  });
}

function saveIdentitySwitch(caller: Caller, body: Fields): Reply {
  if (!caller.agent.isOwner) refuse('只有商户管理员可以修改访客设置');
  const enabled = requireBoolean(body, 'randomVisitorIdentityEnabled');
  const styles = caller.state.data.widgetStyles;
  const colleagues = caller.state.data.agents
    .filter((agent) => agent.merchantId === caller.agent.merchantId)
    .map((agent) => agent.id);
  for (const style of styles) {
    style.randomVisitorIdentityEnabled = enabled;
    sendFrame(colleagues, {
      type: 'visitor.identity.settings.updated',
      data: { styleId: style.id },
      emittedAt: stamp(caller.state),
    });
  }
  return ok({ randomVisitorIdentityEnabled: enabled, updatedCount: styles.length }, '访客设置已保存');
}

export function welcomeRoutes(router: Router): Router {
  return router
    .add(
      'GET',
      `${W}/styles`,
      authed((_context, caller) => ok({ items: caller.state.data.widgetStyles.map(({ id, name }) => ({ id, name })) })),
    )
    .add(
      'GET',
      W,
      authed((context, caller) => settingsOf(caller, styleOf(caller, queryOf(context)))),
    )
    .add(
      'PUT',
      W,
      authed((context, caller) => save(caller, bodyOf(context))),
    )
    .add(
      'PATCH',
      `${W}/mode`,
      authed((context, caller) => setMode(caller, bodyOf(context))),
    )
    .add(
      'GET',
      '/api/ondaro/settings/visitor-settings/all',
      authed((_context, caller) => identitySwitch(caller)),
    )
    .add(
      'PUT',
      '/api/ondaro/settings/visitor-settings/all',
      authed((context, caller) => saveIdentitySwitch(caller, bodyOf(context))),
    );
}
