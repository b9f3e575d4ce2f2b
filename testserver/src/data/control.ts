import { badRequest, notFound, ok } from '../envelope';
import type { Router } from '../router';
import { newLoginTicket } from '../routes/session';
import { nowMs } from './clock';
import { seedData } from './seed';
import { DEMO_MERCHANT } from './seedAgents';

const TICKET_LIFETIME_MS = 5 * 60000;

/**
 * Test control of the demo data: the clock it is seeded at, the SMS development code, the
 * codes "sent" to phones, and back-office sign-in tickets.
 */
export function dataControlRoutes(router: Router): Router {
  return router
    .add('POST', '/__control/system-messages', (context) => {
      // A platform push to the demo merchant, newest of all, unread by everyone.
      const { title, content } = context.json<{ title?: unknown; content?: unknown }>();
      if (typeof title !== 'string' || typeof content !== 'string') return badRequest('title 和 content 必须是文本');
      const { data } = context.state;
      const message = {
        id: `sm-${8001 + data.systemMessages.length}`,
        merchantId: DEMO_MERCHANT.id,
        title,
        content,
        receivedAt: new Date(nowMs(data.clock)).toISOString(),
        readBy: [],
      };
      data.systemMessages.push(message);
      return ok(message);
    })
    .add('POST', '/__control/clock', (context) => {
      const { now } = context.json<{ now?: string | null }>();
      const at = now === null || now === undefined ? undefined : Date.parse(now);
      if (at !== undefined && !Number.isFinite(at)) return badRequest('now 必须是 ISO 8601 时间或 null');
      context.state.data = seedData(at);
      return ok({ now: new Date(nowMs(context.state.data.clock)).toISOString() });
    })
    .add('POST', '/__control/reply-parts', (context) => {
      const { length } = context.json<{ length?: unknown }>();
      if (typeof length !== 'number' || !Number.isInteger(length) || length < 0) {
        return badRequest('length 必须是非负整数');
      }
      context.state.data.runtime.replyPartLength = length;
      return ok({ length });
    })
    .add('POST', '/__control/sms', (context) => {
      const { devCode } = context.json<{ devCode?: unknown }>();
      if (typeof devCode !== 'boolean') return badRequest('devCode 必须是布尔值');
      context.state.data.runtime.smsDevCode = devCode;
      return ok({ devCode });
    })
    .add('GET', '/__control/sms-codes/:phone', ({ state, params }) => {
      const sent = state.data.runtime.smsCodes.get(params.phone ?? '');
      return sent ? ok({ code: sent.code }) : notFound('验证码');
    })
    .add('POST', '/__control/login-tickets', (context) => {
      const { agentId } = context.json<{ agentId?: string }>();
      const agent = context.state.data.agents.find((candidate) => candidate.id === agentId);
      if (!agent) return notFound('坐席');
      const loginTicket = newLoginTicket();
      context.state.data.runtime.loginTickets.set(loginTicket, {
        agentId: agent.id,
        expiresAt: nowMs(context.state.data.clock) + TICKET_LIFETIME_MS,
      });
      return ok({ loginTicket });
    });
}
