import { badRequest, ok, type Reply } from '../envelope';
import type { RouteContext, Router } from '../router';
import type { ConnectionTarget, RealtimeHub, ScriptedCommandDelay, ScriptedCommandError } from './hub';

const MAX_BURST = 1_000_000;
const MAX_DELAY_MS = 60_000;
const isDelay = (value: unknown) =>
  Number.isInteger(value) && (value as number) >= 0 && (value as number) <= MAX_DELAY_MS;

type TargetBody = ConnectionTarget & Record<string, unknown>;

function target(body: TargetBody): ConnectionTarget | Reply {
  for (const name of ['connectionId', 'agentId'] as const) {
    if (body[name] !== undefined && typeof body[name] !== 'string') return badRequest(`${name} 必须是文本`);
  }
  return { connectionId: body.connectionId, agentId: body.agentId };
}

const isReply = (value: ConnectionTarget | Reply): value is Reply => 'status' in value;

function withTarget(
  handler: (context: RouteContext, body: TargetBody, chosen: ConnectionTarget) => Reply | Promise<Reply>,
) {
  return (context: RouteContext) => {
    const body = context.json<TargetBody>();
    const chosen = target(body);
    return isReply(chosen) ? chosen : handler(context, body, chosen);
  };
}

const isCloseCode = (code: unknown) =>
  typeof code === 'number' && Number.isInteger(code) && (code === 1000 || (code >= 3000 && code <= 4999));

/**
 * Test control of "/ws/agent". A call without connectionId and agentId means every open
 * connection.
 */
export function realtimeControlRoutes(router: Router, hub: RealtimeHub): Router {
  return router
    .add('GET', '/__control/realtime/connections', () => ok(hub.list()))
    .add('POST', '/__control/realtime/capabilities', (context) => {
      // Advertised in the "connected" frames from now on; null restores the default list.
      const { capabilities } = context.json<{ capabilities?: unknown }>();
      if (capabilities === null) {
        hub.capabilities = hub.defaultCapabilities();
        return ok(hub.capabilities);
      }
      if (!Array.isArray(capabilities) || !capabilities.every((entry) => typeof entry === 'string')) {
        return badRequest('capabilities 必须是文本列表或 null');
      }
      hub.capabilities = capabilities;
      return ok(hub.capabilities);
    })
    .add('POST', '/__control/realtime/behaviour', (context) => {
      const body = context.json<{ answerPongs?: unknown; answerCommands?: unknown }>();
      for (const name of ['answerPongs', 'answerCommands'] as const) {
        if (body[name] === undefined) continue;
        if (typeof body[name] !== 'boolean') return badRequest(`${name} 必须是布尔值`);
        hub[name] = body[name];
      }
      return ok({ answerPongs: hub.answerPongs, answerCommands: hub.answerCommands });
    })
    .add('POST', '/__control/realtime/command-errors', (context) => {
      const scripted = context.json<ScriptedCommandError>();
      if (typeof scripted.command !== 'string' || !scripted.command) return badRequest('command 必须是命令名');
      if (scripted.status !== undefined && !Number.isInteger(scripted.status)) return badRequest('status 必须是整数');
      if (scripted.times !== undefined && !(Number.isInteger(scripted.times) && scripted.times > 0)) {
        return badRequest('times 必须是正整数');
      }
      if (scripted.afterRun !== undefined && scripted.afterRun !== 'answer' && scripted.afterRun !== 'drop') {
        return badRequest('afterRun 必须是 answer 或 drop');
      }
      hub.commandErrors.push(scripted);
      return ok();
    })
    .add('DELETE', '/__control/realtime/command-errors', () => {
      hub.commandErrors = [];
      return ok();
    })
    .add('POST', '/__control/realtime/command-delays', (context) => {
      const scripted = context.json<ScriptedCommandDelay>();
      if (typeof scripted.command !== 'string' || !scripted.command) return badRequest('command 必须是命令名');
      if (!isDelay(scripted.delayMs)) return badRequest(`delayMs 必须是 0–${MAX_DELAY_MS} 的整数`);
      if (scripted.match !== undefined && (scripted.match === null || typeof scripted.match !== 'object')) {
        return badRequest('match 必须是对象');
      }
      if (scripted.times !== undefined && !(Number.isInteger(scripted.times) && scripted.times > 0)) {
        return badRequest('times 必须是正整数');
      }
      hub.commandDelays.push(scripted);
      return ok();
    })
    .add('DELETE', '/__control/realtime/command-delays', () => {
      hub.commandDelays = [];
      return ok();
    })
    .add(
      'POST',
      '/__control/realtime/push',
      withTarget((_context, body, chosen) => {
        // `text` goes out exactly as given (also a malformed frame); `frame` as JSON.
        const frame = typeof body.text === 'string' ? body.text : body.frame;
        if (typeof frame !== 'string' && (frame === null || typeof frame !== 'object')) {
          return badRequest('需要 frame（对象）或 text（文本）');
        }
        return ok({ delivered: hub.push(chosen, frame) });
      }),
    )
    .add(
      'POST',
      '/__control/realtime/drop',
      withTarget((_context, body, chosen) => {
        if (body.code !== undefined && !isCloseCode(body.code)) return badRequest('code 必须是 1000 或 3000–4999');
        if (body.reason !== undefined && typeof body.reason !== 'string') return badRequest('reason 必须是文本');
        return ok({ dropped: hub.drop(chosen, body.code as number | undefined, body.reason as string | undefined) });
      }),
    )
    .add(
      'POST',
      '/__control/realtime/stall',
      withTarget((_context, body, chosen) => {
        if (body.stalled !== undefined && typeof body.stalled !== 'boolean') return badRequest('stalled 必须是布尔值');
        return ok({ stalled: hub.stall(chosen, body.stalled !== false) });
      }),
    )
    .add(
      'POST',
      '/__control/realtime/burst',
      withTarget(async (_context, body, chosen) => {
        const { frame, count } = body;
        if (frame === null || typeof frame !== 'object' || Array.isArray(frame)) return badRequest('frame 必须是对象');
        if (!Number.isInteger(count) || (count as number) < 1 || (count as number) > MAX_BURST) {
          return badRequest(`count 必须是 1–${MAX_BURST} 的整数`);
        }
        return ok({ delivered: await hub.burst(chosen, frame, count as number) });
      }),
    )
    .add('GET', '/__control/realtime/received', () => ok(hub.received))
    .add('DELETE', '/__control/realtime/received', () => {
      hub.received = [];
      return ok();
    });
}
