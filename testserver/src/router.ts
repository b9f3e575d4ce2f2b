import type { IncomingMessage } from 'node:http';
import { badRequest, type Reply } from './envelope';
import type { ServerState } from './state';

/** What a route handler sees of one request. */
export interface RouteContext {
  req: IncomingMessage;
  url: URL;
  params: Record<string, string>;
  /** The raw body, read once before the handler runs. */
  rawBody: Buffer;
  state: ServerState;
  /** The parsed JSON body; a malformed one throws a 400 reply. */
  json<T = Record<string, unknown>>(): T;
}

export type RouteHandler = (context: RouteContext) => Reply | Promise<Reply>;

interface Route {
  method: string;
  pattern: RegExp;
  names: string[];
  handler: RouteHandler;
}

/** A small method-and-path router; ":name" segments match one path segment. */
export class Router {
  private readonly routes: Route[] = [];

  add(method: string, path: string, handler: RouteHandler): this {
    const names: string[] = [];
    const source = path.replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replace(/:(\w+)/g, (_match, name: string) => {
      names.push(name);
      return '([^/]+)';
    });
    this.routes.push({ method, pattern: new RegExp(`^${source}$`), names, handler });
    return this;
  }

  match(method: string, pathname: string): { handler: RouteHandler; params: Record<string, string> } | null {
    for (const route of this.routes) {
      if (route.method !== method) continue;
      const found = route.pattern.exec(pathname);
      if (!found) continue;
      const params: Record<string, string> = {};
      try {
        route.names.forEach((name, index) => {
          params[name] = decodeURIComponent(found[index + 1] ?? '');
        });
      } catch {
        return { handler: () => badRequest('路径参数编码无效'), params };
      }
      return { handler: route.handler, params };
    }
    return null;
  }
}
