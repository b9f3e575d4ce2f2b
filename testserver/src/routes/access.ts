import { authenticatedAgent } from '../auth';
import { nowIso, nowMs } from '../data/clock';
import type { Agent } from '../data/types';
import { badRequest, fail, forbidden, notFound, unauthorized, type Reply } from '../envelope';
import type { RouteContext, RouteHandler } from '../router';
import type { ServerState } from '../state';

/** What an operation of the data set sees: the server state and the signed-in agent. */
export interface Caller {
  state: ServerState;
  agent: Agent;
}

/** A REST route for signed-in agents only; failures thrown as replies are answered as they are. */
export function authed(handler: (context: RouteContext, caller: Caller) => Reply): RouteHandler {
  return (context) => {
    const agent = authenticatedAgent(context);
    if (!agent) return unauthorized();
    return answer(() => handler(context, { state: context.state, agent }));
  };
}

export function isReply(value: unknown): value is Reply {
  return value !== null && typeof value === 'object' && typeof (value as Reply).status === 'number';
}

/** Runs an operation; a refusal thrown as a reply becomes its answer. */
export function answer(run: () => Reply): Reply {
  try {
    return run();
  } catch (error) {
    if (isReply(error)) return error;
    throw error;
  }
}

export type Fields = Record<string, unknown>;

export function requireText(fields: Fields, name: string, label = name): string {
  const value = fields[name];
  if (typeof value !== 'string' || !value.trim()) throw badRequest(`${label}不能为空`, 'MISSING_FIELD');
  return value;
}

export function optionalText(fields: Fields, name: string): string {
  const value = fields[name];
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string') throw badRequest(`${name}必须是文本`, 'INVALID_FIELD');
  return value;
}

export function requireBoolean(fields: Fields, name: string): boolean {
  const value = fields[name];
  if (typeof value !== 'boolean') throw badRequest(`${name}必须是布尔值`, 'INVALID_FIELD');
  return value;
}

export function textList(fields: Fields, name: string, required = false): string[] {
  const value = fields[name];
  if (value === undefined && !required) return [];
  if (!Array.isArray(value) || value.some((item) => typeof item !== 'string')) {
    throw badRequest(`${name}必须是文本列表`, 'INVALID_FIELD');
  }
  return value as string[];
}

export function oneOf<T extends string>(fields: Fields, name: string, allowed: readonly T[], fallback?: T): T {
  const value = fields[name];
  if ((value === undefined || value === '') && fallback !== undefined) return fallback;
  if (typeof value !== 'string' || !allowed.includes(value as T)) {
    throw badRequest(`${name}无效`, 'INVALID_FIELD');
  }
  return value as T;
}

/** A whole number from a query text or a JSON number, within bounds. */
export function whole(value: unknown, fallback: number, min = 0, max = 1000): number {
  if (value === undefined || value === null || value === '') return fallback;
  const number = Number(value);
  if (!Number.isInteger(number) || number < min || number > max) {
    throw badRequest(`数值无效：${String(value)}`, 'INVALID_FIELD');
  }
  return number;
}

/** The query as a plain record. */
export function queryOf(context: RouteContext): Fields {
  return Object.fromEntries(context.url.searchParams);
}

export function found<T>(record: T | undefined, what: string): T {
  if (!record) throw notFound(what);
  return record;
}

export const refuse = (message?: string): never => {
  throw forbidden(message);
};

export const conflict = (message: string, code: string) => fail(409, message, code);

export function newId(state: ServerState, prefix: string): string {
  state.data.runtime.nextId += 1;
  return `${prefix}-${state.data.runtime.nextId}`;
}

/** The current time with nine fraction digits; successive calls differ. */
export function stamp(state: ServerState): string {
  state.data.runtime.nextId += 1;
  return nowIso(state.data.clock, state.data.runtime.nextId % 1000000);
}

export const clockMs = (state: ServerState) => nowMs(state.data.clock);

export function agentName(state: ServerState, agentId: string): string {
  return state.data.agents.find((agent) => agent.id === agentId)?.name ?? '';
}

/** The other agents of the caller's merchant. */
export function colleaguesOf({ state, agent }: Caller): string[] {
  return state.data.agents
    .filter((other) => other.merchantId === agent.merchantId && other.id !== agent.id)
    .map((other) => other.id);
}

/** The JSON body as a record; anything else is refused. */
export function bodyOf(context: RouteContext): Fields {
  const body: unknown = context.json();
  if (body === null || typeof body !== 'object' || Array.isArray(body)) {
    throw badRequest('请求体必须是 JSON 对象', 'INVALID_BODY');
  }
  return body as Fields;
}
