import http from 'node:http';
import type { AddressInfo } from 'node:net';

export interface ForeignOrigin {
  /** A script that marks the page it runs in: `window.__foreignScriptRan` becomes true. */
  readonly scriptUrl: string;
  /** A page without a content security policy, for checking that a probe runs at all. */
  readonly pageUrl: string;
  close(): Promise<void>;
}

/** A loopback server on an origin of its own, serving a marking script and a plain page. */
export async function startForeignOrigin(): Promise<ForeignOrigin> {
  const server = http.createServer((request, response) => {
    if (request.url === '/probe.js') {
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      response.end('window.__foreignScriptRan = true;');
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html;charset=utf-8' });
    response.end('<!doctype html><html><head></head><body></body></html>');
  });
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    scriptUrl: `${origin}/probe.js`,
    pageUrl: `${origin}/plain.html`,
    close: () => new Promise((closed) => server.close(() => closed())),
  };
}

/** How a markup that slipped past the sanitiser would try to run code, and what each would set. */
export const INJECTIONS = [
  { name: 'an inline script', blocked: 'inline', marker: '__inlineScriptRan' },
  { name: 'an inline event handler', blocked: 'inline', marker: '__inlineHandlerRan' },
  { name: 'a script from another origin', blocked: 'foreign', marker: '__foreignScriptRan' },
] as const;

export type Injection = (typeof INJECTIONS)[number];

/** Runs in the page: adds the injection's element to the document. */
export function inject({ name, scriptUrl }: { name: Injection['name']; scriptUrl: string }): void {
  const host = document.createElement('div');
  document.body.append(host);
  if (name === 'an inline script') {
    const script = document.createElement('script');
    script.textContent = 'window.__inlineScriptRan = true;';
    host.append(script);
  } else if (name === 'an inline event handler') {
    host.innerHTML = '<img src="data:," onerror="window.__inlineHandlerRan = true">';
  } else {
    const script = document.createElement('script');
    script.src = scriptUrl;
    host.append(script);
  }
}
