import type { Agent } from './data/seed';
import type { RouteContext } from './router';

export function bearerToken(context: RouteContext): string {
  const header = context.req.headers.authorization ?? '';
  return header.startsWith('Bearer ') ? header.slice('Bearer '.length).trim() : '';
}

/** The agent whose token the request carries, or undefined when it carries none that is valid. */
export function authenticatedAgent(context: RouteContext): Agent | undefined {
  const token = bearerToken(context);
  return token ? context.state.agentOfToken(token) : undefined;
}
